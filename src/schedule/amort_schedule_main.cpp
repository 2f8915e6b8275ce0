#include "numeric/Today.h"
#include "schedule/ScheduleCli.h"

#include <iostream>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    amort::ScheduleCliIo io{std::cin, std::cout, std::cerr, amort::todayText(amort::localDate())};
    return amort::runScheduleCli(arguments, io);
}
