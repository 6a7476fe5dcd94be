// UI events: what a control, a frame area or the controller hands the edit model for a decision.
// The sender builds the event on its stack, fires it and reads the reply once the call returns; the
// event calls the one handler of IUIEventCallback that matches its kind. Nobody keeps an event
// beyond the handler call. User-interface thread.
#pragma once

#include "userinterface/choicelist.h"

#include <cstdint>
#include <string>

// The kind codes, fixed per implementation class.
enum UIEventKind : int {
    kTextDataGetEvent = 1,
    kTextDataSetEvent = 2,
    kActionEvent = 3,
    kViewRequestEvent = 4,
    kComboBoxGetEvent = 5,
    kComboBoxSetEvent = 6,
    kBitEnumGetEvent = 7,
    kBitEnumSetEvent = 8,
    kViewActivatedEvent = 9,
    kGenericSetEvent = 10,
    kOptionGetEvent = 11,
    kOptionSetEvent = 12,
};

class IUIEventCallback;

class CUIEventBase {
public:
    virtual ~CUIEventBase() = default;
    // Calls the handler of this kind and answers its result; a get event calls none and answers
    // false, and so does every event without a callback.
    virtual bool Dispatch(IUIEventCallback* callback) = 0;

    int GetKind() const { return m_kind; }
    // An empty reply still counts as a reply.
    void SetReplyText(const std::wstring& text);
    bool HasReplyText() const { return m_hasReplyText; }
    // Empty unless a reply was set.
    std::wstring GetReplyText() const;

protected:
    explicit CUIEventBase(int kind) : m_kind(kind) {}
    CUIEventBase(const CUIEventBase&) = default;
    CUIEventBase& operator=(const CUIEventBase&) = default;

private:
    int m_kind;
    bool m_hasReplyText = false;
    std::wstring m_replyText;
};

// The ids and the tag that every event about one control's data carries: the id of the view that
// owns the control, the control's id, and the control's tag (its parameter id).
class CDataEvent : public CUIEventBase {
public:
    virtual int GetViewId() const = 0;
    virtual int GetControlId() const = 0;
    virtual std::wstring GetTag() const = 0;

protected:
    using CUIEventBase::CUIEventBase;
};

class CActionEvent : public CUIEventBase {
public:
    virtual int GetActionId() const = 0;
    // 2 unless the sender is a check button, which sets 0 or 1.
    virtual int GetCheckState() const = 0;
    virtual void SetCheckState(int state) = 0;
    // What the sender hands the edit model (a button control: its tag); not a reply.
    virtual std::wstring GetResultData() const = 0;

protected:
    using CUIEventBase::CUIEventBase;
};

class CViewRequestEvent : public CUIEventBase {
public:
    virtual int GetViewId() const = 0;

protected:
    using CUIEventBase::CUIEventBase;
};

class CViewActivatedEvent : public CUIEventBase {
public:
    virtual int GetViewId() const = 0;

protected:
    using CUIEventBase::CUIEventBase;
};

class CTextDataSetEvent : public CDataEvent {
public:
    virtual std::wstring GetValue() const = 0;
    // The sending control's validator passed the value (true without a validator); only then does
    // an edit model write it.
    virtual bool IsValid() const = 0;

protected:
    using CDataEvent::CDataEvent;
};

class CGenericSetEvent : public CDataEvent {
public:
    virtual std::wstring GetValue() const = 0;
    virtual bool IsValid() const = 0;

protected:
    using CDataEvent::CDataEvent;
};

class CBitEnumSetEvent : public CDataEvent {
public:
    // The control's new value mask.
    virtual std::uint32_t GetBitMask() const = 0;
    // The new state of the box that changed.
    virtual bool IsBitSet() const = 0;

protected:
    using CDataEvent::CDataEvent;
};

class CComboBoxSetEvent : public CDataEvent {
public:
    // A copy: changing it leaves the event alone.
    virtual CChoice GetChoice() const = 0;
    virtual int GetSelectedIndex() const = 0;

protected:
    using CDataEvent::CDataEvent;
};

class COptionSetEvent : public CDataEvent {
public:
    virtual CChoice GetChoice() const = 0;

protected:
    using CDataEvent::CDataEvent;
};

// The get events carry data a handler could fill in for the sender. Nothing in the framework raises
// them and they reach no handler; their flags have no meaning of their own.
class CTextDataGetEvent : public CDataEvent {
public:
    virtual std::wstring GetValue() const = 0;
    virtual void SetValue(const std::wstring& value) = 0;
    virtual std::wstring GetAuxText() const = 0;
    virtual void SetAuxText(const std::wstring& text) = 0;
    virtual void SetFlag1(bool flag) = 0;
    virtual bool IsFlag1() const = 0;
    virtual void SetFlag2(bool flag) = 0;
    virtual bool IsFlag2() const = 0;
    virtual void SetAnswered() = 0;
    virtual bool IsAnswered() const = 0;

protected:
    using CDataEvent::CDataEvent;
};

class CComboBoxGetEvent : public CDataEvent {
public:
    virtual const CChoiceList& GetChoiceList() const = 0;
    virtual void SetChoices(const CChoiceList& choices) = 0;
    virtual std::wstring GetAuxText() const = 0;
    virtual void SetAuxText(const std::wstring& text) = 0;
    virtual void SetFlag1(bool flag) = 0;
    virtual bool IsFlag1() const = 0;
    virtual void SetFlag2(bool flag) = 0;
    virtual bool IsFlag2() const = 0;
    virtual void SetAnswered() = 0;
    virtual bool IsAnswered() const = 0;

protected:
    using CDataEvent::CDataEvent;
};

class CBitEnumGetEvent : public CDataEvent {
public:
    virtual std::int32_t GetValue() const = 0;
    virtual void SetValue(std::int32_t value) = 0;
    virtual void SetFlag1(bool flag) = 0;
    virtual bool IsFlag1() const = 0;
    virtual void SetFlag2(bool flag) = 0;
    virtual bool IsFlag2() const = 0;
    virtual void SetAnswered() = 0;
    virtual bool IsAnswered() const = 0;

protected:
    using CDataEvent::CDataEvent;
};

class COptionGetEvent : public CDataEvent {
public:
    virtual const CChoiceList& GetChoiceList() const = 0;
    virtual void SetFlag1(bool flag) = 0;
    virtual bool IsFlag1() const = 0;
    virtual void SetFlag2(bool flag) = 0;
    virtual bool IsFlag2() const = 0;
    virtual void SetAnswered() = 0;
    virtual bool IsAnswered() const = 0;

protected:
    using CDataEvent::CDataEvent;
};

// One handler per dispatched kind; each answers whether it handled the event. The answer goes back
// unchanged to the sender.
class IUIEventCallback {
public:
    virtual ~IUIEventCallback() = default;
    virtual bool OnActionEvent(CActionEvent* event) = 0;
    virtual bool OnViewActivatedEvent(CViewActivatedEvent* event) = 0;
    virtual bool OnViewRequestEvent(CViewRequestEvent* event) = 0;
    virtual bool OnBitEnumSetEvent(CBitEnumSetEvent* event) = 0;
    virtual bool OnComboBoxSetEvent(CComboBoxSetEvent* event) = 0;
    virtual bool OnTextDataSetEvent(CTextDataSetEvent* event) = 0;
    virtual bool OnGenericSetEvent(CGenericSetEvent* event) = 0;
    virtual bool OnOptionSetEvent(COptionSetEvent* event) = 0;
};

// The ids and tag of a data event, for its implementation classes.
template <class Interface> class CDataEventFields : public Interface {
public:
    int GetViewId() const override { return m_viewId; }
    int GetControlId() const override { return m_controlId; }
    std::wstring GetTag() const override { return m_tag; }

protected:
    CDataEventFields(int kind, int viewId, int controlId, const std::wstring& tag)
        : Interface(kind), m_viewId(viewId), m_controlId(controlId), m_tag(tag) {}

private:
    int m_viewId;
    int m_controlId;
    std::wstring m_tag;
};

// The flags every get event carries.
template <class Interface> class CGetEventFlags : public CDataEventFields<Interface> {
public:
    void SetFlag1(bool flag) override { m_flag1 = flag; }
    bool IsFlag1() const override { return m_flag1; }
    void SetFlag2(bool flag) override { m_flag2 = flag; }
    bool IsFlag2() const override { return m_flag2; }
    void SetAnswered() override { m_answered = true; }
    bool IsAnswered() const override { return m_answered; }
    bool Dispatch(IUIEventCallback*) override { return false; }

protected:
    using CDataEventFields<Interface>::CDataEventFields;

private:
    bool m_flag1 = true;
    bool m_flag2 = false;
    bool m_answered = false;
};

class CActionEventImpl : public CActionEvent {
public:
    explicit CActionEventImpl(int actionId) : CActionEvent(kActionEvent), m_actionId(actionId) {}
    bool Dispatch(IUIEventCallback* callback) override;
    int GetActionId() const override { return m_actionId; }
    int GetCheckState() const override { return m_checkState; }
    void SetCheckState(int state) override { m_checkState = state; }
    std::wstring GetResultData() const override { return m_resultData; }
    void SetResultData(const std::wstring& data) { m_resultData = data; }

private:
    int m_actionId;
    int m_checkState = 2;
    std::wstring m_resultData;
};

class CViewRequestEventImpl : public CViewRequestEvent {
public:
    explicit CViewRequestEventImpl(int viewId) : CViewRequestEvent(kViewRequestEvent), m_viewId(viewId) {}
    bool Dispatch(IUIEventCallback* callback) override;
    int GetViewId() const override { return m_viewId; }

private:
    int m_viewId;
};

class CViewActivatedEventImpl : public CViewActivatedEvent {
public:
    explicit CViewActivatedEventImpl(int viewId)
        : CViewActivatedEvent(kViewActivatedEvent), m_viewId(viewId) {}
    bool Dispatch(IUIEventCallback* callback) override;
    int GetViewId() const override { return m_viewId; }

private:
    int m_viewId;
};

class CTextDataSetEventImpl : public CDataEventFields<CTextDataSetEvent> {
public:
    CTextDataSetEventImpl(int viewId, int controlId, const std::wstring& tag, const std::wstring& value,
                          bool valid)
        : CDataEventFields(kTextDataSetEvent, viewId, controlId, tag), m_value(value), m_valid(valid) {}
    bool Dispatch(IUIEventCallback* callback) override;
    std::wstring GetValue() const override { return m_value; }
    bool IsValid() const override { return m_valid; }

private:
    std::wstring m_value;
    bool m_valid;
};

class CGenericSetEventImpl : public CDataEventFields<CGenericSetEvent> {
public:
    CGenericSetEventImpl(int viewId, int controlId, const std::wstring& tag, const std::wstring& value,
                         bool valid)
        : CDataEventFields(kGenericSetEvent, viewId, controlId, tag), m_value(value), m_valid(valid) {}
    bool Dispatch(IUIEventCallback* callback) override;
    std::wstring GetValue() const override { return m_value; }
    bool IsValid() const override { return m_valid; }

private:
    std::wstring m_value;
    bool m_valid;
};

class CBitEnumSetEventImpl : public CDataEventFields<CBitEnumSetEvent> {
public:
    CBitEnumSetEventImpl(int viewId, int controlId, const std::wstring& tag, std::uint32_t bitMask,
                         bool bitSet)
        : CDataEventFields(kBitEnumSetEvent, viewId, controlId, tag), m_bitMask(bitMask), m_bitSet(bitSet) {}
    bool Dispatch(IUIEventCallback* callback) override;
    std::uint32_t GetBitMask() const override { return m_bitMask; }
    bool IsBitSet() const override { return m_bitSet; }

private:
    std::uint32_t m_bitMask;
    bool m_bitSet;
};

class CComboBoxSetEventImpl : public CDataEventFields<CComboBoxSetEvent> {
public:
    CComboBoxSetEventImpl(int viewId, int controlId, const std::wstring& tag, const CChoice& choice,
                          int selectedIndex)
        : CDataEventFields(kComboBoxSetEvent, viewId, controlId, tag), m_selectedIndex(selectedIndex),
          m_choice(choice) {}
    bool Dispatch(IUIEventCallback* callback) override;
    CChoice GetChoice() const override { return m_choice; }
    int GetSelectedIndex() const override { return m_selectedIndex; }

private:
    int m_selectedIndex;
    CChoice m_choice;
};

class COptionSetEventImpl : public CDataEventFields<COptionSetEvent> {
public:
    COptionSetEventImpl(int viewId, int controlId, const std::wstring& tag, const CChoice& choice)
        : CDataEventFields(kOptionSetEvent, viewId, controlId, tag), m_choice(choice) {}
    bool Dispatch(IUIEventCallback* callback) override;
    CChoice GetChoice() const override { return m_choice; }

private:
    CChoice m_choice;
};

class CTextDataGetEventImpl : public CGetEventFlags<CTextDataGetEvent> {
public:
    CTextDataGetEventImpl(int viewId, int controlId, const std::wstring& tag)
        : CGetEventFlags(kTextDataGetEvent, viewId, controlId, tag) {}
    std::wstring GetValue() const override { return m_value; }
    void SetValue(const std::wstring& value) override { m_value = value; }
    std::wstring GetAuxText() const override { return m_auxText; }
    void SetAuxText(const std::wstring& text) override { m_auxText = text; }

private:
    std::wstring m_value;
    std::wstring m_auxText;
};

class CComboBoxGetEventImpl : public CGetEventFlags<CComboBoxGetEvent> {
public:
    CComboBoxGetEventImpl(int viewId, int controlId, const std::wstring& tag)
        : CGetEventFlags(kComboBoxGetEvent, viewId, controlId, tag) {}
    const CChoiceList& GetChoiceList() const override { return m_choices; }
    void SetChoices(const CChoiceList& choices) override;
    std::wstring GetAuxText() const override { return m_auxText; }
    void SetAuxText(const std::wstring& text) override { m_auxText = text; }
    bool IsChoicesSet() const { return m_choicesSet; }

private:
    CChoiceList m_choices;
    std::wstring m_auxText;
    bool m_choicesSet = false;
};

class CBitEnumGetEventImpl : public CGetEventFlags<CBitEnumGetEvent> {
public:
    CBitEnumGetEventImpl(int viewId, int controlId, const std::wstring& tag)
        : CGetEventFlags(kBitEnumGetEvent, viewId, controlId, tag) {}
    std::int32_t GetValue() const override { return m_value; }
    void SetValue(std::int32_t value) override { m_value = value; }

private:
    std::int32_t m_value = 0;
};

class COptionGetEventImpl : public CGetEventFlags<COptionGetEvent> {
public:
    COptionGetEventImpl(int viewId, int controlId, const std::wstring& tag, const CChoiceList& choices)
        : CGetEventFlags(kOptionGetEvent, viewId, controlId, tag), m_choices(choices) {}
    const CChoiceList& GetChoiceList() const override { return m_choices; }

private:
    CChoiceList m_choices;
};
