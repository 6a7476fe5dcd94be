#include "dtmbase/Repository.h"

#include "dtmbase/StreamWrapper.h"
#include "platform/base/Text.h"
#include "platform/com/ComUtil.h"

#include <stdexcept>

bool CRepository::Utf16Less::operator()(const CComBSTR& left, const CComBSTR& right) const {
    if (!left || !right)
        return !left && !!right;
    return text::ToUtf16(std::wstring_view(left, left.Length())) <
           text::ToUtf16(std::wstring_view(right, right.Length()));
}

void CRepository::SetItem(const CComBSTR& name, const VARIANT& value) {
    CComVariant copy;
    const HRESULT hr = copy.Copy(&value);
    if (FAILED(hr))
        _com_issue_error(hr);
    m_items[name] = std::move(copy);
    m_dirty = true;
}

CComVariant CRepository::GetItem(const CComBSTR& name) const {
    const auto item = m_items.find(name);
    if (item == m_items.end())
        throw std::runtime_error("CRepository: Item not found");
    return item->second;
}

void CRepository::Write(CStreamWrapper& stream) {
    stream.WriteDWORD(static_cast<DWORD>(m_items.size()));
    for (const auto& [name, value] : m_items) {
        stream.WriteString(std::wstring(name ? static_cast<const wchar_t*>(name) : L"", name.Length()));
        stream.WriteVariant(value);
    }
}

void CRepository::Read(CStreamWrapper& stream) {
    // Each item takes at least a name count, a VARTYPE and one value byte, so a damaged count
    // ends at the first short read and never drives the loop much past the stream's end.
    const DWORD count = stream.ReadDWORD();
    Items items;
    for (DWORD i = 0; i < count; ++i) {
        const CComBSTR name(stream.ReadString());
        items[name] = stream.ReadVariant();
    }
    m_items = std::move(items);
    m_dirty = false;
}
