// The event of the older button control: a kind, two integers, a text and a flag. Its handler is
// the view-activated one, with the first integer as the view id.
#pragma once

#include "userinterface/uievents.h"

#include <string>

class CCommandEvent : public CUIEventBase {
public:
    virtual int GetFirst() const = 0;
    virtual int GetSecond() const = 0;
    virtual std::wstring GetText() const = 0;
    virtual void SetFlag(int flag) = 0;
    virtual int GetFlag() const = 0;

protected:
    using CUIEventBase::CUIEventBase;
};

class CCommandEventImpl : public CCommandEvent {
public:
    // The button control fires it with kind 3 for a click.
    CCommandEventImpl(int kind, int first, int second, const std::wstring& text)
        : CCommandEvent(kind), m_first(first), m_second(second), m_text(text) {}

    // A reply of the view-activated handler becomes this event's.
    bool Dispatch(IUIEventCallback* callback) override {
        if (!callback)
            return false;
        CViewActivatedEventImpl activated(m_first);
        const bool handled = callback->OnViewActivatedEvent(&activated);
        if (activated.HasReplyText())
            SetReplyText(activated.GetReplyText());
        return handled;
    }
    int GetFirst() const override { return m_first; }
    int GetSecond() const override { return m_second; }
    std::wstring GetText() const override { return m_text; }
    void SetFlag(int flag) override { m_flag = flag; }
    int GetFlag() const override { return m_flag; }

private:
    int m_first;
    int m_second;
    std::wstring m_text;
    int m_flag = 1;
};
