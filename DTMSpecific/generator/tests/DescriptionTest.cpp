#include "DTMSpecific/generator/Description.h"

#include <gtest/gtest.h>

namespace {

using namespace description;

Tables SmallTables() {
    return ReadTables(
        "code\tdictionary_key\tunit_name_in_words\thelp_key\tsource\n"
        "32\tdegC\tDegrees Celsius\tdegrees_celsius_help\tT1\n"
        "151\tFtin16\tfeet in sixteenths\t\tT2\n",
        "units.tsv",
        "code\tcompany_key\tsource\n54\tOrbelle\tmaker\n118\tcompany_identification_code_118_EnumDescr\tx\n",
        "companies.tsv");
}

Device ParseOne(const std::string& text) {
    Device device;
    Parse(text, "test.desc", SmallTables(), device);
    Check(device);
    return device;
}

TEST(Description, RefusesBrokenRulesWithFileAndLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"param 4 a enum8 vis=1 hdl=0\nparam 4 b enum8 vis=1 hdl=0\n", "test.desc:2: id 4 declared twice"},
        {"param 4 a enum8 vis=1 hdl=0\nrecord 4 r\n", "test.desc:2: id 4 declared twice"},
        {"param 4 a real vis=1 hdl=0\n", "test.desc:1: bad type 'real'"},
        {"param 4 a float vis=1 hdl=0\n", "test.desc:1: a numeric parameter needs min and max"},
        {"param 4 a float min=1 max=0 vis=1 hdl=0\n", "test.desc:1: min is above max"},
        {"param 4 a enum8 format=\"%d\" vis=1 hdl=0\n", "test.desc:1: attribute 'format' does not apply"},
        {"param 4 a enum8 colour=red vis=1 hdl=0\n", "test.desc:1: attribute 'colour' does not apply"},
        {"param 4 a enum8 hdl=0\n", "test.desc:1: vis and hdl are required"},
        {"param 4 a enum8 vis=1 hdl=4\n", "test.desc:1: number out of range: 4"},
        {"param 4 a ascii vis=1 hdl=0\n", "test.desc:1: a string parameter needs len"},
        {"param 4 a enum8 updater=CUpdater_b vis=1 hdl=0\n", "test.desc:1: the updater of a is CUpdater_a"},
        {"values 1 2\n", "test.desc:1: 'values' outside an enumeration"},
        {"param 4 a float min=0 max=1 vis=1 hdl=0\n  values 1\n",
         "test.desc:2: 'values' outside an enumeration"},
        {"param 4 a enum8 vis=1 hdl=0\n  values 1 2\n  value 2 two\n", "test.desc:3: value 2 given twice"},
        {"param 4 a enum8 vis=1 hdl=0\n  values 256\n", "test.desc:2: number out of range: 256"},
        {"param 4 a bitenum8 vis=1 hdl=0\n  values 3\n", "test.desc:2: a bit enumeration value is one bit"},
        {"param 4 a enum8 vis=1 hdl=0\n  units 33\n", "test.desc:2: unit 33 is not in the unit table"},
        {"param 4 a enum8 vis=1 hdl=0\n  classunits 64 32\n", "test.desc:2: unit value too wide"},
        {"param 4 a enum8 vis=1 hdl=0\n  companies 55\n", "test.desc:2: manufacturer 55 is not in"},
        {"param 4 a enum8 vis=1 hdl=0\nunitlink 5 4\n", "test.desc:2: link to undeclared parameter 5"},
        {"param 4 a float min=0 max=1 vis=1 hdl=0\nparam 5 u float min=0 max=1 vis=1 hdl=0\nunitlink 4 5\n",
         "test.desc:3: a unit parameter is an enumeration"},
        {"record 41000 r\n  member 0 4 n h\n", "test.desc:2: link to undeclared parameter 4"},
        {"param 4 a enum8 vis=1 hdl=0\nrecord 41000 r\n  member 0 4 n h\n  member 0 4 n h\n",
         "test.desc:4: member 0 given twice"},
        {"record 41000 r\n  element 0 4 n h\n", "test.desc:2: 'element' does not belong in this record"},
        {"member 0 4 n h\n", "test.desc:1: 'member' outside a record or array"},
        {"param 4 a index array=46000 vis=1 hdl=3\n",
         "test.desc:1: index parameter a refers to no declared index array"},
        {"param 4 a enum8 default=2 vis=1 hdl=0\n  values 0 1\n",
         "test.desc:1: the default of a is not among"},
        {"param 4 a enum8 vis=1 hdl=0\nnotify 4 5\n", "test.desc:2: notify names undeclared parameter 5"},
        {"param 4 a enum8 vis=1 hdl=0\nnotify 4 4\n", "test.desc:2: notify names parameter 4 twice"},
        {"param 4 a enum8 label=\"x vis=1 hdl=0\n", "test.desc:1: unterminated quoted text"},
        {"frobnicate 1\n", "test.desc:1: unknown statement 'frobnicate'"},
        {"param 4 1a enum8 vis=1 hdl=0\n", "test.desc:1: bad name '1a'"},
        {"keys nothing 1 2\n", "test.desc:1: keys needs a pattern with {} and codes"},
        {"param 4 a enum8 vis=1 hdl=0\ncommand 0\n  response 0:4&0xF0 0:const=1\n",
         "test.desc:3: a constant inside an open bit-field group"},
        {"param 4 a enum8 vis=1 hdl=0\ncommand 0\n  response 0:4&0xF0 0:4&0x0F 0:const=1\n",
         "test.desc:3: a constant inside an open bit-field group"},
        {"param 4 a float min=0 max=1 vis=1 hdl=0\ncommand 0\n  response 0:4\n",
         "test.desc:3: item '0:4' stands at 0-3"},
        {"param 4 a enum8 vis=1 hdl=0\ncommand 0\n  response 1:4\n", "test.desc:3: item '1:4' stands at 0"},
        {"param 4 a enum8 vis=1 hdl=0\ncommand 0\n  response 0:4&0xF0 1:4&0x0F\n",
         "test.desc:3: item '1:4&0x0F' stands at 0"},
        {"command 0\n  response 0:9\n", "test.desc:2: item names no declared value parameter: 9"},
        {"param 4 a enum8 vis=1 hdl=0\ncommand 0\n  response 0:4\n  read 5\n",
         "test.desc:4: entry for parameter 5 that the response does not carry"},
        {"param 4 a enum8 vis=1 hdl=0\ncommand 0\n  request 0:4\n  response as-request\n  read 4\n  write "
         "4\n",
         "test.desc:6: a command registers read or write entries, not both"},
        {"command 0\n  codes 0\n", "test.desc:2: response code 0 needs a key and a type"},
        {"command 0\n  codes 1=a:0 1=b:0\n", "test.desc:2: response codes go in ascending order"},
        {"command 0\n  codes 1=a:7\n", "test.desc:2: number out of range: 7"},
        {"command 0\ncommand 0\n", "test.desc:2: command 0 declared twice"},
        {"command 11\n  response as=0\n", "test.desc:2: command 0 is not declared before"},
        {"read 4\n", "test.desc:1: 'read' outside a command"},
        {"upload 4\n", "test.desc:1: link to undeclared parameter 4"},
        {"param 4 a enum8 vis=1 hdl=0\ndownload 4 4\n", "test.desc:2: parameter 4 listed twice"},
        {"identity 0x36 0x0D 256\n", "test.desc:1: not a byte: '256'"},
        {"menu 1 m\n", "test.desc:1: 'menu' outside a menu tree"},
        {"tree online P\nshow 4\n", "test.desc:2: 'show' outside a menu"},
        {"tree online P\nmenu 1 m\n  show 4\n", "test.desc:3: menu entry for undeclared parameter 4"},
        {"tree online P\nmenu 1 m\nend\nmenu 1 n\n", "test.desc:4: menu 1 declared twice"},
        {"tree online P\nend\n", "test.desc:2: 'end' outside a menu"},
        {"tree online P\nmenu 1 m\ntree offline Q\n",
         "test.desc:3: a menu of the previous tree is not closed"},
        {"tree online P\nmenu 1 m\n", "test.desc:2: a menu is not closed"},
        {"tree sideways P\n", "test.desc:1: tree needs online or offline and a ProgID"},
        {"devicemethod 2 a a_Label\ndevicemethod 2 b b_Label\n", "test.desc:2: method ids must ascend"},
        {"devicemethod 1 a a_Label\ndevicemethod 2 a b_Label\n", "test.desc:2: method a declared twice"},
        {"devicemethod 1 a-b a_Label\n", "test.desc:1: method name 'a-b' is not an identifier"},
        {"devicemethod 1 a\n", "test.desc:1: devicemethod needs an id"},
        {"devicemethod 1 a a_Label\ntree online P\nmenu 1 m\n  method b\nend\n",
         "test.desc:5: a menu names undeclared method b"},
        {"unit 256 \"x\"\n", "test.desc:1: number out of range: 256"},
        {"unit 32 \"a\"\nunit 32 \"b\"\n", "test.desc:2: unit 32 given twice"},
        {"unit 32\n", "test.desc:1: unit needs a code and its symbol"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ParseOne(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
        }
    }
}

// An enumeration value shows its text: one without a text of its own stops the generator.
TEST(Description, EveryEnumerationValueNeedsAText) {
    const struct {
        const char* text;
        const char* error; // nullptr: accepted
    } cases[] = {
        {"param 4 a enum8 vis=1 hdl=0\n  values 1\n",
         "test.desc:1: value 1 of a has no text: give one for a_1_EnumDescr"},
        {"param 4 a enum8 vis=1 hdl=0\n  values 1 help\ntext a_1_EnumDescr \"One\"\n",
         "test.desc:1: value 1 of a has no text: give one for a_1_EnumHelp"},
        {"param 4 a enum8 vis=1 hdl=0\n  value 3 three\n",
         "test.desc:1: value 3 of a has no text: give one for three"},
        {"param 4 a enum8 vis=1 hdl=0\n  units 151\n",
         "test.desc:1: value 151 of a has no text: give one for Ftin16"},
        {"param 4 a enum8 vis=1 hdl=0\n  companies 118\n",
         "test.desc:1: value 118 of a has no text: give one for company_identification_code_118_EnumDescr"},
        {"keys k_{} unit 32\n", "keys k_32: unit 32 has no symbol"},
        {"param 4 a enum8 vis=1 hdl=0\n  companies 54\n  value 3 three\n  units 151\ntext three \"Three\"\n"
         "unit 151 \"ft in 16ths\"\nkeys k_{} unit 151\n",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Device device = ParseOne(c.text);
        try {
            CollectTexts(device, SmallTables());
            EXPECT_EQ(c.error, nullptr) << "accepted";
        } catch (const Error& e) {
            ASSERT_NE(c.error, nullptr) << e.what();
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

TEST(Description, CommandsShareMaskedBytesAndCopyLayouts) {
    const Device device = ParseOne("standard 2=6\nparam 4 a enum8 vis=1 hdl=0\nparam 5 b enum8 vis=1 hdl=0\n"
                                   "param 6 f float min=0 max=1 vis=1 hdl=0\n"
                                   "responsecode 0 ok 0\n"
                                   "command 0\n  response 0:const=254 1:4&0xF8 1:5&0x07 2-5:6\n  read 4 5 6\n"
                                   "  codes 0 5=late:6\n"
                                   "command 11\n  request 0-5:2\n  response as=0\n  codes 0\n"
                                   "upload 6 2\nidentity 0x36 13 1\n");
    ASSERT_EQ(device.commands.size(), 2u);
    const Command& zero = device.commands[0];
    ASSERT_EQ(zero.response.size(), 4u);
    EXPECT_TRUE(zero.response[0].constant);
    EXPECT_EQ(zero.response[1].mask, 0xF8u);
    EXPECT_EQ(zero.response[3].id, 6);
    EXPECT_EQ(zero.codes[1].key, "late");
    EXPECT_EQ(zero.codes[1].type, 6);
    EXPECT_EQ(device.commands[1].response.size(), 4u);
    EXPECT_EQ(device.uploadIds, (std::vector<int32_t>{6, 2}));
    EXPECT_TRUE(device.hasIdentity);
    EXPECT_EQ(device.identity[1], 13);
}

TEST(Description, TablesAreRefusedWithTheirLine) {
    EXPECT_THROW(ReadTables("h\n32\tdegC\n", "u.tsv", "h\n", "c.tsv"), Error);
    try {
        ReadTables("h\n32\tdegC\tx\tdegC_help\n32\tdegF\ty\tz\n", "u.tsv", "h\n", "c.tsv");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "u.tsv:3: unit 32 given twice");
    }
}

TEST(Description, GeneratedKeysAndTheTableSources) {
    const Device device = ParseOne("param 4 mode enum8 label=none help=\"\" default=1 vis=0 hdl=3\n"
                                   "  values 0 1 help\n"
                                   "  value 7 seven seven_help\n"
                                   "  common\n"
                                   "param 5 flags bitenum8 vis=1 hdl=0 # a comment\n"
                                   "  values 1 8\n"
                                   "param 6 units enum16 vis=1 hdl=0\n"
                                   "  units 32 151\n"
                                   "  classunits 64 32 151=17000\n"
                                   "  companies 54 118\n");
    ASSERT_EQ(device.parameters.size(), 3u);
    const Parameter& mode = device.parameters[0];
    EXPECT_FALSE(mode.label);
    EXPECT_EQ(mode.help, "");
    EXPECT_EQ(*mode.defaultValue, 1u);
    ASSERT_EQ(mode.values.size(), 7u);
    EXPECT_EQ(mode.values[1].description, "mode_1_EnumDescr");
    EXPECT_EQ(mode.values[1].help, "mode_1_EnumHelp");
    EXPECT_EQ(mode.values[2].help, "seven_help");
    EXPECT_EQ(mode.values[4].description, "none");
    EXPECT_EQ(device.parameters[1].values[1].description, "flags_8_BitEnumDescr");
    EXPECT_EQ(device.parameters[1].label, "flags_Label");
    EXPECT_EQ(device.parameters[1].help, "flags_Help");
    const auto& units = device.parameters[2].values;
    ASSERT_EQ(units.size(), 6u);
    EXPECT_EQ(units[2].value, 64u * 256 + 32);
    EXPECT_EQ(units[2].help, "degrees_celsius_help");
    EXPECT_EQ(units[3].value, 17000u);
    EXPECT_EQ(units[3].help, "");
    EXPECT_EQ(units[4].description, "Orbelle");
    EXPECT_EQ(units[5].description, "company_identification_code_118_EnumDescr");
}

TEST(Description, TextsFollowTheRuleUnlessGiven) {
    const struct {
        const char* key;
        const char* text;
    } rules[] = {{"pressureValue_Label", "pressureValue"},
                 {"digital_value_help", "digital value"},
                 {"cutoff_mode_255_EnumDescr", "cutoff mode 255"},
                 {"alarm_state_4_BitEnumHelp", "alarm state 4"},
                 {"Allen_Bradley", "Allen Bradley"},
                 {"_Label", " Label"}};
    for (const auto& r : rules)
        EXPECT_EQ(RuleText(r.key), r.text) << r.key;

    const Tables tables = SmallTables();
    Device device;
    Parse("param 4 t enum8 vis=1 hdl=0\n  units 32\ntext t_Label \"Temperature & <unit>\"\n"
          "unit 32 \"deg C\"\nunit 7 \"u7\"\nkeys t_{}_x unit 32 7\nkeys pic_{} text=\"Images\\p{}.bmp\" 1\n",
          "t.desc", tables, device);
    const auto texts = CollectTexts(device, tables);
    auto text = [&](const std::string& key) {
        for (const auto& [k, t] : texts)
            if (k == key)
                return t;
        return std::string("<missing>");
    };
    EXPECT_EQ(text("t_Label"), "Temperature & <unit>");
    EXPECT_EQ(text("t_Help"), "t");
    EXPECT_EQ(text("degrees_celsius_help"), "Degrees Celsius");
    EXPECT_EQ(text("degC"), "deg C") << "a unit value shows its symbol";
    EXPECT_EQ(text("t_32_x"), "deg C");
    EXPECT_EQ(text("t_7_x"), "u7") << "a code outside the unit table";
    EXPECT_EQ(text("pic_1"), "Images\\p1.bmp");

    const std::string merged = MergeTexts(
        "<NLS>\n  <texts>\n    <text key=\"t_Help\"><locale code=\"en-US\">kept</locale></text>\n  "
        "</texts>\n</NLS>\n",
        texts);
    EXPECT_NE(
        merged.find("<text key=\"t_Label\"><locale code=\"en-US\">Temperature &amp; &lt;unit&gt;</locale>"),
        std::string::npos);
    EXPECT_EQ(merged.find("<locale code=\"en-US\">t</locale>"), std::string::npos)
        << "a key already there stays";
    EXPECT_LT(merged.find("t_Label"), merged.find("</texts>"));
    EXPECT_THROW(MergeTexts("<NLS/>", texts), Error);
}

TEST(Description, WritesTablesInDeclarationOrder) {
    const Device device =
        ParseOne("standard 0\n"
                 "param 4 v float format=\"%.1f\" min=-max max=max unit=\"a\\\\b\" vis=1 hdl=0\n"
                 "param 5 u enum8 updater=CUpdater_u vis=1 hdl=0\n  values 1\n"
                 "unitlink 4 5\nrecord 41000 r\n  member 0 4 n \"\"\nimage 60000 i \"\"\n"
                 "notify 4 0 5\n");
    const std::string source = WriteTables(device);
    EXPECT_NE(source.find(
                  "{4, L\"v\", Kind::Numeric, 50, 0u, L\"v_Label\", L\"v_Help\", L\"%.1f\", L\"a\\\\\\\\b\", "
                  "true, -3.4028234663852886e+38, 3.4028234663852886e+38, 1.0,"),
              std::string::npos)
        << source;
    EXPECT_NE(source.find("&MakeUpdater<CUpdater_u>"), std::string::npos);
    EXPECT_NE(source.find("{4, 5, true}"), std::string::npos);
    EXPECT_NE(source.find("4, 0, 5,"), std::string::npos);
    EXPECT_LT(source.find("L\"v\""), source.find("L\"u\""));
}

TEST(Description, MethodRowsMakeTheirClassesAndTexts) {
    const Device device = ParseOne("devicemethod 7 run run_Label run_help\ndevicemethod 9 stop stopping\n"
                                   "tree online P\nmenu 1 m\n  method run\nend\n");
    const std::string source = WriteTables(device);
    EXPECT_NE(source.find("{7, L\"run\", L\"run_Label\", L\"run_help\", &MakeMethod<CMethod_run>},"),
              std::string::npos)
        << source;
    EXPECT_NE(source.find("{9, L\"stop\", L\"stopping\", L\"\", &MakeMethod<CMethod_stop>},"),
              std::string::npos);
    const auto texts = CollectTexts(device, SmallTables());
    const std::vector<std::pair<std::string, std::string>> methodTexts(texts.end() - 3, texts.end());
    EXPECT_EQ(methodTexts, (std::vector<std::pair<std::string, std::string>>{
                               {"run_Label", "run"}, {"run_help", "run"}, {"stopping", "stopping"}}));
}

} // namespace
