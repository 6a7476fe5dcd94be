#include "frame/transmitter/CommandSet.h"

#include <algorithm>

namespace transmitter {

bool CommandDef::Lists(std::uint8_t code) const {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

std::size_t CommandDef::RequestSize() const {
    std::size_t size = 0;
    for (const Field& f : request)
        size += f.size;
    return size;
}

namespace {

CommandDef Read(std::uint8_t n, std::vector<Field> response, std::vector<std::uint8_t> codes) {
    return {n, Kind::Read, {}, std::move(response), std::move(codes), false};
}

CommandDef Write(std::uint8_t n, std::vector<Field> data, std::vector<std::uint8_t> codes,
                 bool config = true) {
    return {n, Kind::Write, data, data, std::move(codes), config};
}

CommandDef Action(std::uint8_t n, std::vector<std::uint8_t> codes, bool config = true) {
    return {n, Kind::Action, {}, {}, std::move(codes), config};
}

std::vector<CommandDef> Build() {
    const std::vector<Field> display{{"disp_unit"},     {"eu_lower_value", 4}, {"eu_upper_value", 4},
                                     {"disp_exponent"}, {"disp_mode"},         {"disp_sqrt"}};
    const std::vector<Field> alarms{{"alarm_pv_conf"},     {"alarm_pv_low", 4},  {"alarm_pv_high", 4},
                                    {"alarm_temp_conf"},   {"temperatureUnits"}, {"alarm_temp_low", 4},
                                    {"alarm_temp_high", 4}};
    const std::vector<Field> tagDescriptorDate{{"tag", 6}, {"descriptor", 12}, {"date", 3}};
    std::vector<CommandDef> all{
        {0, Kind::Identity, {}, {}, {0}, false},
        Read(1, {{"pressureUnits"}, {"pressureValue", 4}}, {0, 6, 8, 16}),
        Read(2, {{"loopCurrent", 4}, {"percentRange", 4}}, {0, 6, 8, 16}),
        Read(3,
             {{"loopCurrent", 4},
              {"pressureUnits"},
              {"pressureValue", 4},
              {"temperatureUnits"},
              {"temperatureValue", 4}},
             {0, 6, 8, 16}),
        Write(6, {{"polling_address"}}, {0, 2, 5, 6, 7, 12, 16, 32}),
        {11, Kind::Identity, {{"tag", 6}}, {}, {0}, false},
        Read(12, {{"message", 24}}, {0, 16, 32}),
        Read(13, tagDescriptorDate, {0, 16, 32}),
        Read(14,
             {{"pressureSerialNumber", 3},
              {"pressureUnits"},
              {"pressureUSL", 4},
              {"pressureLSL", 4},
              {"pressureMinimumSpan", 4}},
             {0, 16, 32}),
        Read(15,
             {{"loop_alarm_code"},
              {"transfer_function"},
              {"pressureUnits"},
              {"upperRange_value", 4},
              {"lowerRange_value", 4},
              {"pressureDampingValue", 4},
              {"write_protect"},
              {"private_label_distributor"}},
             {0, 16, 32}),
        Read(16, {{"final_assembly_number", 3}}, {0, 16, 32}),
        Write(17, {{"message", 24}}, {0, 5, 6, 7, 16, 32}),
        Write(18, tagDescriptorDate, {0, 5, 6, 7, 9, 16, 32}),
        Write(19, {{"final_assembly_number", 3}}, {0, 5, 6, 7, 16, 32}),
        Write(34, {{"pressureDampingValue", 4}}, {0, 3, 4, 5, 6, 7, 8, 16, 32}),
        Write(35, {{"pressureUnits"}, {"upperRange_value", 4}, {"lowerRange_value", 4}},
              {0, 2, 5, 6, 7, 9, 10, 11, 12, 13, 14, 16, 32}),
        Action(36, {0, 6, 7, 9, 10, 14, 16, 32}),
        Action(37, {0, 6, 7, 9, 10, 14, 16, 32}),
        Action(38, {0, 6, 7, 16}, false),
        Write(39, {{"eeprom_select"}}, {0, 2, 5, 6, 7, 16, 32}, false),
        Write(40, {{"loopCurrent", 4}}, {0, 3, 4, 5, 6, 7, 11, 16, 32}, false),
        Action(43, {0, 6, 7, 9, 10, 16, 32}),
        Write(44, {{"pressureUnits"}}, {0, 2, 5, 6, 7, 16, 32}),
        Write(45, {{"loopCurrent", 4}}, {0, 3, 4, 5, 6, 7, 9, 11, 16, 32}),
        Write(46, {{"loopCurrent", 4}}, {0, 3, 4, 5, 6, 7, 9, 11, 16, 32}),
        Write(47, {{"transfer_function"}}, {0, 2, 5, 6, 7, 16, 32}),
        Read(48,
             {{"device_specific_status_0"},
              {"device_specific_status_1"},
              {"device_specific_status_2"},
              {"device_specific_status_3"}},
             {0, 6, 8, 16}),
        Write(53, {{"", 1, 1}, {"temperatureUnits"}}, {0, 5, 6, 7, 11, 12, 16, 32}),
        Write(130, {{"pressureUnits"}, {"upperRange_value", 4}}, {0, 3, 4, 5, 7, 16}),
        Write(131, {{"pressureUnits"}, {"lowerRange_value", 4}}, {0, 3, 4, 5, 7, 16}),
        Action(133, {0, 7, 16}),
        Read(134, {{"type_code"}, {"prom_id", 10}}, {0}),
        Read(176, {{"cutoff_mode"}, {"dropout_point", 4}}, {0}),
        Write(177, {{"cutoff_mode"}, {"dropout_point", 4}}, {0, 2, 3, 4, 5, 7}),
        Read(178, {{"height", 4}}, {0}),
        Write(179, {{"height", 4}}, {0, 2, 5, 7}),
        Read(180, display, {0}),
        Write(181, display, {0, 2, 3, 4, 5, 7}),
        Read(182, {{"out_lower_limit", 4}, {"out_upper_limit", 4}}, {0}),
        Write(183, {{"out_lower_limit", 4}, {"out_upper_limit", 4}}, {0, 3, 4, 5, 7, 16}),
        Read(184, {{"conf_de_type"}}, {0}),
        Write(185, {{"conf_de_type"}}, {0, 2, 5, 7}),
        Read(188, alarms, {0}),
        Write(189, alarms, {0, 2, 5, 7}),
        Read(190, {{"status_record_0"}, {"status_record_1"}, {"status_record_2"}, {"status_record_3"}}, {0}),
        Action(191, {0, 7}),
        Action(192, {0, 2, 5, 7}),
        Read(194,
             {{"zero_correct5", 4},
              {"zero_correct4", 4},
              {"zero_correct3", 4},
              {"zero_correct2", 4},
              {"zero_correct1", 4},
              {"zero_correct_current", 4},
              {"zero_correct_count"}},
             {0}),
        Read(198, {{"alarm_state"}, {"co_state"}}, {0}),
        Read(200, {{"userunit", 7}}, {0}),
        Write(201, {{"userunit", 7}}, {0, 5, 7}),
        Read(202, {{"extsw"}, {"si_unit"}, {"analog_output_conf"}, {"hardware_equipment"}}, {0}),
        Read(208, {{"co_type"}, {"alarm_select"}}, {0}),
        Write(209, {{"co_type"}, {"alarm_select"}}, {0, 2, 5, 7}),
        Write(210, {{"co_state"}}, {0, 2, 7}, false),
        Action(211, {0, 7}),
        Read(214, {{"sw_write_protect"}, {"hw_write_protect"}}, {0}),
        Write(215, {{"sw_write_protect"}}, {0, 2, 5, 7}),
        Read(216, {{"fw_sw_version"}}, {0, 6}),
        {217, Kind::WriteOnly, {{"set_burnout_sim"}}, {}, {0, 2, 16}, false},
    };
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    return all;
}

} // namespace

const std::vector<CommandDef>& Commands() {
    static const std::vector<CommandDef> all = Build();
    return all;
}

const CommandDef* FindCommand(std::uint8_t number) {
    const auto& all = Commands();
    const auto it = std::lower_bound(all.begin(), all.end(), number,
                                     [](const CommandDef& c, std::uint8_t n) { return c.number < n; });
    return it != all.end() && it->number == number ? &*it : nullptr;
}

} // namespace transmitter
