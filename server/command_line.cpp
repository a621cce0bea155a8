/*
 * Steps through argv from index 0, the program name, so the first next() reaches the first
 * argument. value() takes the following word, or exits through usage() with status 2 when there is
 * none.
 */
#include "server/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

CommandLine::CommandLine(int argc, char** argv, const char* usageLine)
    : argc_(argc), argv_(argv), usageLine_(usageLine) {}

bool CommandLine::next() {
    if (index_ + 1 >= argc_)
        return false;
    ++index_;
    return true;
}

bool CommandLine::is(const char* option) const {
    return std::strcmp(word(), option) == 0;
}

const char* CommandLine::value() {
    if (!next())
        usage();
    return word();
}

void CommandLine::usage() const {
    std::fprintf(stderr, "%s\n", usageLine_);
    std::exit(2);
}
