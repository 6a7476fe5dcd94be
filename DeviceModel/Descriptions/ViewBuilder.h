// CViewBuilder: the ViewData document, one ControlData per control of a view, for a view's list
// of controls or for one view of a layout description.
#pragma once

#include "platform/base/Types.h"

#include <optional>
#include <string>
#include <vector>

class CVirtualMemory;
class IOperations;
class IParameterDescriptionBuilder;

class IViewBuilder {
public:
    virtual ~IViewBuilder() = default;
    // List form: the ListOfControls text.
    virtual std::wstring GetViewData(const std::wstring& listOfControls) = 0;
    // View form: the UILayoutDescription text and the view's id.
    virtual std::wstring GetViewData(const std::wstring& layout, LONG viewId) = 0;
    virtual void SetVirtualMemory(CVirtualMemory* store) = 0;
    virtual void SetParameterDescriptionBuilder(IParameterDescriptionBuilder* builder) = 0;
};

// Serves one request at a time on the frame's apartment thread; keeps the store and the tags of
// the last list between requests. A failed request is logged and answers the empty ViewData of its form.
// Nothing is owned.
class CViewBuilder : public IViewBuilder {
public:
    CViewBuilder(IParameterDescriptionBuilder* descriptionBuilder, IOperations* operations,
                 CVirtualMemory* store);

    std::wstring GetViewData(const std::wstring& listOfControls) override;
    std::wstring GetViewData(const std::wstring& layout, LONG viewId) override;
    void SetVirtualMemory(CVirtualMemory* store) override;
    void SetParameterDescriptionBuilder(IParameterDescriptionBuilder* builder) override {
        m_pDescriptionBuilder = builder;
    }

    // The ControlData of a method tag; empty when no method has the name.
    std::wstring GetMethodDescription(const std::wstring& name);

private:
    std::wstring ParameterDescription(LONG id, bool editable);
    bool HasPreEditAction(LONG id) const;
    std::wstring Finish(const std::wstring& assembled);
    // The tags of the list's controls in order; a list that does not load throws.
    const std::vector<std::wstring>& ListedTags(const std::wstring& listOfControls);

    IParameterDescriptionBuilder* m_pDescriptionBuilder;
    IOperations* m_pOperations;
    CVirtualMemory* m_pStore;
    std::optional<std::wstring> m_listedRequest;
    std::vector<std::wstring> m_listedTags;
};
