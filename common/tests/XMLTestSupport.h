// Shared fixtures of the XML service tests: test data, temporary folders, a line-recording logger.
#pragma once

#include "common/tests/TestServices.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace xmltest {

inline std::wstring SchemaFolder() {
    return (std::filesystem::path(__FILE__).parent_path() / "data" / "schemas").wstring();
}

// A folder of its own under the temporary folder, removed with everything in it.
class CTempFolder {
public:
    CTempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "xmlservices-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data()))
            m_path = made;
    }
    ~CTempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    std::wstring Path() const { return m_path.wstring(); }
    std::wstring Write(const std::string& relative, const std::string& content) const {
        std::filesystem::path file = m_path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file.wstring();
    }

private:
    std::filesystem::path m_path;
};

// Also keeps the lines written without a level header.
class CLineRecordingLogger : public CRecordingLogger {
public:
    bool WriteLine(const std::wstring& text) override {
        lines.push_back(text);
        return true;
    }
    std::vector<std::wstring> lines;
};

// A document parsed straight by the DOM, for tests that do not test the loader.
inline CComPtr<IXMLDOMDocument2> Parse(const std::wstring& text) {
    CComPtr<IXMLDOMDocument2> document;
    xml::CreateDocument(&document);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    CComBSTR source(text);
    document->loadXML(source, &loaded);
    return loaded == VARIANT_TRUE ? document : nullptr;
}

inline CComPtr<IXMLDOMNode> Select(IXMLDOMNode* context, const std::wstring& query) {
    CComPtr<IXMLDOMNode> node;
    CComBSTR text(query);
    context->selectSingleNode(text, &node);
    return node;
}

inline std::wstring Xml(IXMLDOMNode* node) {
    CComBSTR text;
    node->get_xml(&text);
    return text.str();
}

} // namespace xmltest
