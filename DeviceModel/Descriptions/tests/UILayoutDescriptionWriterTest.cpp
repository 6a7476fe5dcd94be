#include "DeviceModel/Descriptions/UILayoutDescriptionWriter.h"

#include "common/tests/XMLTestSupport.h"
#include "platform/com/ComUtil.h"

#include <gtest/gtest.h>

#include <functional>

using namespace xmltest;

namespace {

// The text as the DOM writes it, so that expectations need not follow its quoting.
std::wstring Canonical(const std::wstring& text) {
    CComPtr<IXMLDOMDocument2> document = Parse(text);
    return document ? Xml(document) : L"not well-formed: " + text;
}

const wchar_t kPage[] = L"<MethodPage><UILayoutDescription/></MethodPage>";

struct WriterCase {
    const char* name;
    std::function<void(CUILayoutDescriptionWriter&)> write;
    const wchar_t* view; // the GenericView element as it must come out
};

const WriterCase kCases[] = {
    {"view kinds and optional attributes",
     [](auto& w) {
         w.AddGenericView(3, 1, true, 77);
         w.AddGenericView(4, 2, false, 0);
     },
     L"<GenericView layoutManager='DummyLayout' autoSizeLables='1' helpContextId='77' viewId='3'/>"
     L"<GenericView layoutManager='SingleColumnLayout' viewId='4'/>"},
    {"string lengths only when positive, static text tag only when set",
     [](auto& w) {
         w.AddGenericView(1, 0, false, 0);
         w.AddTextControl(1, L"t", L"T", 0);
         w.AddTextControl(2, L"t", L"T", -1);
         w.AddPackedAsciiControl(3, L"p", L"P", 8);
         w.AddStaticTextControl(4, L"", L"S");
         w.AddStaticTextControl(5, L"static_control", L"S");
     },
     L"<GenericView layoutManager='SingleColumnLayout' viewId='1'>"
     L"<FdtTextControl controlId='1' label='T' tag='t'/><FdtTextControl controlId='2' label='T' tag='t'/>"
     L"<FdtPackedAsciiControl controlId='3' label='P' tag='p' stringLength='8'/>"
     L"<FdtStaticTextControl controlId='4' label='S'/>"
     L"<FdtStaticTextControl controlId='5' label='S' tag='static_control'/></GenericView>"},
    {"control kinds in call order",
     [](auto& w) {
         w.AddGenericView(1, 0, false, 0);
         w.AddNumericControl(1, L"12", L"N");
         w.AddDatePickerControl(2, L"13", L"D");
         w.AddButtonControl(3, L"", L"OK", 20001);
         w.AddCaptionControl(4, L"C");
     },
     L"<GenericView layoutManager='SingleColumnLayout' viewId='1'>"
     L"<FdtNumericControl controlId='1' label='N' tag='12'/>"
     L"<FdtDatePickerControl controlId='2' label='D' tag='13'/>"
     L"<FdtButtonControl controlId='3' label='OK' tag='' actionId='20001'/>"
     L"<FdtCaptionControl controlId='4' label='C'/></GenericView>"},
    {"add-to-current acts on the right kind only",
     [](auto& w) {
         w.AddGenericView(1, 0, false, 0);
         EXPECT_FALSE(w.AddChoiceToCurrent(L"x", L"1"));
         w.AddTextControl(1, L"t", L"T", 0);
         EXPECT_FALSE(w.AddChoiceToCurrent(L"x", L"1"));
         EXPECT_FALSE(w.AddBitEnumeratorToCurrent(L"b", 1, L""));
         w.AddComboBoxControl(2, L"c", L"C");
         EXPECT_TRUE(w.AddChoiceToCurrent(L"one", L"1"));
         EXPECT_TRUE(w.AddChoiceToCurrent(L"two", L"2"));
         EXPECT_FALSE(w.AddBitEnumeratorToCurrent(L"b", 1, L""));
         w.AddBitEnumeratedControl(3, L"b", L"B");
         EXPECT_TRUE(w.AddBitEnumeratorToCurrent(L"bit", 4, L"help"));
     },
     L"<GenericView layoutManager='SingleColumnLayout' viewId='1'>"
     L"<FdtTextControl controlId='1' label='T' tag='t'/>"
     L"<FdtComboBoxControl controlId='2' label='C' tag='c'><ChoiceCollection>"
     L"<Choice caption='one' tag='1'/><Choice caption='two' tag='2'/></ChoiceCollection></FdtComboBoxControl>"
     L"<FdtBitEnumeratedControl controlId='3' label='B' tag='b'><BitEnumeratorList>"
     L"<BitEnumerator label='bit' value='4' tooltip='help' status='ok'/></BitEnumeratorList>"
     L"</FdtBitEnumeratedControl></GenericView>"},
    {"sizes, label lines and group type of the last control",
     [](auto& w) {
         w.AddGenericView(1, 0, false, 0);
         w.SetOverwriteSize(400, 0);
         EXPECT_FALSE(w.SetGroupType(2));
         w.AddTextControl(1, L"t", L"T", 0);
         w.SetOverwriteSize(400, 0);
         w.SetOverwriteSize(0, 30);
         w.SetOverwriteLabelLines(2);
         EXPECT_TRUE(w.SetGroupType(2));
     },
     L"<GenericView layoutManager='SingleColumnLayout' viewId='1'>"
     L"<FdtTextControl controlId='1' label='T' tag='t' groupType='2'><OverwriteSize controlWidth='400'/>"
     L"<OverwriteSize controlHeight='30'/><OverwriteLabelLines "
     L"labelLines='2'/></FdtTextControl></GenericView>"},
    {"a second view takes the later controls",
     [](auto& w) {
         w.AddGenericView(1, 0, false, 0);
         w.AddCaptionControl(1, L"first");
         w.AddGenericView(2, 0, false, 0);
         w.AddCaptionControl(2, L"second");
     },
     L"<GenericView layoutManager='SingleColumnLayout' viewId='1'><FdtCaptionControl controlId='1' "
     L"label='first'/>"
     L"</GenericView><GenericView layoutManager='SingleColumnLayout' viewId='2'>"
     L"<FdtCaptionControl controlId='2' label='second'/></GenericView>"},
};

} // namespace

TEST(UILayoutDescriptionWriter, WritesEachElementAsItsRulesSay) {
    for (const WriterCase& c : kCases) {
        CComPtr<IXMLDOMDocument2> document = Parse(kPage);
        ASSERT_TRUE(document);
        {
            CUILayoutDescriptionWriter writer(document);
            c.write(writer);
        }
        EXPECT_EQ(Xml(document),
                  Canonical(std::wstring(L"<MethodPage><UILayoutDescription><ApplicationArea>") + c.view +
                            L"</ApplicationArea></UILayoutDescription></MethodPage>"))
            << c.name;
    }
}

TEST(UILayoutDescriptionWriter, EditActionPageLandsInsideTheMethodPage) {
    const std::wstring page = L"<MethodPage>\t<UILayoutDescription>\t</UILayoutDescription>\t<ControlData>\t"
                              L"</ControlData>\t<Response>\t</Response></MethodPage>";
    CComPtr<IXMLDOMDocument2> document = Parse(page);
    ASSERT_TRUE(document);
    CUILayoutDescriptionWriter writer(document);
    writer.AddGenericView(1, 0, false, 0);
    writer.AddCaptionControl(1, L"Edit action running");
    EXPECT_EQ(L"<GenericView layoutManager=\"SingleColumnLayout\" viewId=\"1\">"
              L"<FdtCaptionControl controlId=\"1\" label=\"Edit action running\"/></GenericView>",
              Xml(Select(document, L"/MethodPage/UILayoutDescription/ApplicationArea/GenericView")));
    CComPtr<IXMLDOMNodeList> all;
    document->selectNodes(CComBSTR(L"//UILayoutDescription"), &all);
    long count = 0;
    all->get_length(&count);
    EXPECT_EQ(1, count);
}

TEST(UILayoutDescriptionWriter, ControlBeforeAnyViewIsANullPointerErrorAndAppendsNothing) {
    CComPtr<IXMLDOMDocument2> document = Parse(kPage);
    CUILayoutDescriptionWriter writer(document);
    const std::wstring before = Xml(document);
    const std::function<void()> calls[] = {
        [&] { writer.AddStaticTextControl(1, L"t", L"l"); },
        [&] { writer.AddCaptionControl(1, L"l"); },
        [&] { writer.AddTextControl(1, L"t", L"l", 3); },
        [&] { writer.AddNumericControl(1, L"t", L"l"); },
        [&] { writer.AddComboBoxControl(1, L"t", L"l"); },
        [&] { writer.AddButtonControl(1, L"t", L"l", 2); },
    };
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const _com_error& e) {
            EXPECT_EQ(E_POINTER, e.Error());
        }
    }
    EXPECT_EQ(before, Xml(document));
}

TEST(UILayoutDescriptionWriter, ChildWritersReuseTheirListOnAnyElement) {
    CComPtr<IXMLDOMDocument2> document = Parse(L"<ControlData/>");
    CComQIPtr<IXMLDOMElement> element(Select(document, L"/ControlData").p);
    CUILayoutDescriptionWriter::AddChoice(element, L"a", L"1");
    CUILayoutDescriptionWriter::AddChoice(element, L"b", L"2");
    CUILayoutDescriptionWriter::AddBitEnumerator(element, L"bit", 8, L"", L"warning");
    CUILayoutDescriptionWriter::AddNumericRangeValidator(element, 0, L"0", L"9");
    CUILayoutDescriptionWriter::AddNumericRangeValidator(element, 1, L"0.5", L"1.5");
    EXPECT_EQ(Xml(document), Canonical(L"<ControlData><ChoiceCollection><Choice caption='a' tag='1'/>"
                                       L"<Choice caption='b' tag='2'/></ChoiceCollection><BitEnumeratorList>"
                                       L"<BitEnumerator label='bit' value='8' tooltip='' status='warning'/>"
                                       L"</BitEnumeratorList><Validator type='numericRange_double' min='0.5' "
                                       L"max='1.5'/></ControlData>"));
}
