#include "userinterface/uievents.h"

void CUIEventBase::SetReplyText(const std::wstring& text) {
    m_hasReplyText = true;
    m_replyText = text;
}

std::wstring CUIEventBase::GetReplyText() const {
    return m_hasReplyText ? m_replyText : std::wstring();
}

bool CActionEventImpl::Dispatch(IUIEventCallback* callback) {
    return callback && callback->OnActionEvent(this);
}

bool CViewRequestEventImpl::Dispatch(IUIEventCallback* callback) {
    return callback && callback->OnViewRequestEvent(this);
}

bool CViewActivatedEventImpl::Dispatch(IUIEventCallback* callback) {
    return callback && callback->OnViewActivatedEvent(this);
}

bool CTextDataSetEventImpl::Dispatch(IUIEventCallback* callback) {
    return callback && callback->OnTextDataSetEvent(this);
}

bool CGenericSetEventImpl::Dispatch(IUIEventCallback* callback) {
    return callback && callback->OnGenericSetEvent(this);
}

bool CBitEnumSetEventImpl::Dispatch(IUIEventCallback* callback) {
    return callback && callback->OnBitEnumSetEvent(this);
}

bool CComboBoxSetEventImpl::Dispatch(IUIEventCallback* callback) {
    return callback && callback->OnComboBoxSetEvent(this);
}

bool COptionSetEventImpl::Dispatch(IUIEventCallback* callback) {
    return callback && callback->OnOptionSetEvent(this);
}

void CComboBoxGetEventImpl::SetChoices(const CChoiceList& choices) {
    m_choices.Assign(choices);
    m_choicesSet = true;
}
