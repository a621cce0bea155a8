#pragma once
// The command lines of the server's programs: options, some taking the next word as their
// value, and plain words. What a program cannot use (an unknown option, a missing value, a
// stray word) prints its usage line on the standard error and ends it with status 2.
//
//   CommandLine args(argc, argv, "uso: programa [--porta N] ARQUIVO");
//   while (args.next()) {
//       if (args.is("--porta"))
//           porta = std::atoi(args.value());
//       else if (args.word()[0] != '-' && arquivo.empty())
//           arquivo = args.word();
//       else
//           args.usage();
//   }
class CommandLine {
public:
    CommandLine(int argc, char** argv, const char* usageLine);

    // Moves to the next word; false after the last.
    bool next();
    const char* word() const { return argv_[index_]; }
    bool is(const char* option) const;
    // The word after the current option, taken as its value.
    const char* value();
    [[noreturn]] void usage() const;

private:
    int argc_;
    char** argv_;
    const char* usageLine_;
    int index_ = 0;
};
