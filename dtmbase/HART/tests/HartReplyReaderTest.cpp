#include "dtmbase/HART/HartReplyReader.h"
#include "dtmbase/HART/tests/AnswerReading.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::wstring kRoot = L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' "
                           L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>";

std::wstring Exchange(const std::wstring& inner) {
    return kRoot + L"<DataExchangeResponse commandNumber='3' communicationReference='REF'>" + inner +
           L"</DataExchangeResponse></FDT>";
}

} // namespace

TEST(HartReplyReader, ReadsWhatTheDomReadsOrDeclines) {
    struct Case {
        std::wstring answer;
        bool onePass; // read without a DOM
    };
    const Case cases[] = {
        // The frame's own answers.
        {Exchange(L"<fdt:CommunicationData byteArray='0040A0'/><Status deviceStatus='64'>"
                  L"<CommandResponse value='0'/></Status>"),
         true},
        {Exchange(L"<Status deviceStatus='0'><CommandResponse value='32'/></Status>"), true},
        {Exchange(L"<Status deviceStatus='0'><CommunicationStatus value='130'/></Status>"), true},
        {kRoot + L"<fdt:CommunicationError communicationError='busy' tag=''/></FDT>", true},
        {kRoot + L"<ConnectResponse communicationReference='REF'/></FDT>", true},
        {kRoot + L"<DisconnectResponse communicationReference='REF' communicationError='abort'/></FDT>",
         true},
        {kRoot +
             L"<ConnectResponse xmlns:ff='x-schema:FDTDataTypesSchema.xml' ff:communicationReference='R'/>"
             L"</FDT>",
         true},
        // Odd but valid: declaration, white space, comments, other quotes and orders, prefixes,
        // entities, CDATA, other status forms.
        {L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- a -->\n<h:FDT "
         L"xmlns:h=\"x-schema:FDTHARTCommunicationSchema.xml\" xmlns:t=\"x-schema:FDTDataTypesSchema.xml\" "
         L">\n"
         L"  <h:DataExchangeResponse communicationReference = \"R&amp;D\" commandNumber=\"1\">\n"
         L"    <t:CommunicationData byteArray=\"0A&lt;&apos;\"></t:CommunicationData>\n"
         L"    <Status deviceStatus=\"16\"><!--x--><![CDATA[<y>]]>text &gt;<CommandResponse value=\"5\" "
         L"/></Status>\n  </h:DataExchangeResponse >\n</h:FDT>\n<!-- b -->",
         true},
        {L"<FDT xmlns='x-schema:FDTDataTypesSchema.xml'><CommunicationError tag='PT'/></FDT>", true},
        {L"<FDT xmlns:fdt='other'><fdt:CommunicationError tag='PT'/></FDT>", true},
        {L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><X fdt:communicationError=''/></FDT>", true},
        {L"<FDT><X byteArray='01'><Y byteArray='02'/></X><byteArray byteArray='03'/></FDT>", true},
        {Exchange(L"<Status deviceStatus='1'><CommandResponse value='0'/><CommunicationStatus "
                  L"value='2'/></Status>"),
         true},
        {Exchange(
             L"<Status deviceStatus='1'/><Status deviceStatus='2'><CommandResponse value='3'/></Status>"),
         true},
        {Exchange(L"<Status deviceStatus='1'><Other value='2'/></Status>"), true},
        {Exchange(L"<Status deviceStatus='1'/><X><CommandResponse value='2'/></X>"), true},
        {Exchange(L"<Status deviceStatus='300'><CommandResponse value='0'/></Status>"), true},
        {Exchange(L"<Status deviceStatus='007'><CommandResponse value=''/></Status>"), true},
        {Exchange(L"<Status deviceStatus='1'><CommandResponse value='2'/></Status><x:Status xmlns:x='u'/>"),
         true},
        // Valid, but left to the DOM.
        {Exchange(L"<Status deviceStatus='&#49;'><CommandResponse value='0'/></Status>"), false},
        {L"<!DOCTYPE FDT [<!ENTITY e 'x'>]><FDT byteArray='&e;'/>", false},
        {L"<FDT byteArray='0\t1'/>", false},
        {L"<?pi x?><FDT/>", false},
        {L" <?xml version='1.0'?><FDT/>", false},
        {L"<FDT a:b='1' xmlns:a='u' c:b='2' xmlns:c='v'/>", false},
        // Not XML at all.
        {L"", false},
        {kRoot, false},
        {L"<FDT></fdt>", false},
        {L"<p:FDT/>", false},
        {L"<FDT a='1' a='2'/>", false},
        {L"<FDT a='1'b='2'/>", false},
        {L"<FDT/>text", false},
        {L"<FDT/><FDT/>", false},
        {L"<FDT a='<'/>", false},
        {L"<FDT>a & b</FDT>", false},
        {L"<FDT><!-- a -- b --></FDT>", false},
        {L"<FDT xmlns:p=''/>", false},
    };
    CHartReplyReader reader;
    for (const Case& c : cases) {
        EXPECT_EQ(answerreading::AsHeld(c.answer), answerreading::ThroughTheDom(c.answer)) << c.answer;
        EXPECT_EQ(reader.Read(c.answer).has_value(), c.onePass) << c.answer;
    }
}

TEST(HartReplyReader, ReadsTheFramesExchangeAnswer) {
    CHartReplyReader reader;
    const std::optional<HartReply> reply =
        reader.Read(Exchange(L"<fdt:CommunicationData byteArray='0040A0'/><Status deviceStatus='64'>"
                             L"<CommunicationStatus value='130'/></Status>"));
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->communicationError);
    EXPECT_EQ(reply->status, CHARTStatus(64, STATUS_COMMUNICATION, 130));
    EXPECT_EQ(reply->byteArray, L"0040A0");
}
