// The about control's edit model: one view, the about page, under a hidden tree, with the company
// logo, the DTM version and the copyright line in the header and neither action area nor toolbar.
#pragma once

#include "userinterface/editmodelbase.h"

#include <string>

class CEditModel : public CEditModelBase {
public:
    void CreateUI() override;
    // DTMInfo with a changed language: the copyright line in the new language.
    void OnUpdateUI(int id, const std::wstring& data) override;

private:
    // A named item of the DTM as text; empty when the DTM cannot answer it.
    std::wstring ItemText(const wchar_t* name) const;
    void SetInfoLine();
};
