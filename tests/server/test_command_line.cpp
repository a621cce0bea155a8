// The command lines of the server's programs: options with and without values, plain words,
// and the usage line with status 2 for what a program cannot use.
#include "server/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A command line as main receives it.
class Argumentos {
public:
    Argumentos(std::initializer_list<const char*> palavras) {
        for (const char* p : palavras)
            textos_.emplace_back(p);
        for (std::string& t : textos_)
            ponteiros_.push_back(t.data());
    }
    int argc() { return int(ponteiros_.size()); }
    char** argv() { return ponteiros_.data(); }

private:
    std::vector<std::string> textos_;
    std::vector<char*> ponteiros_;
};

// The words as the loop sees them: options with their values after "=", others as they are.
std::vector<std::string> Percorre(Argumentos a) {
    CommandLine args(a.argc(), a.argv(), "uso: teste");
    std::vector<std::string> vistos;
    while (args.next()) {
        if (args.is("--porta") || args.is("--nome")) {
            const std::string opcao = args.word();
            vistos.push_back(opcao + "=" + args.value());
        } else {
            vistos.emplace_back(args.word());
        }
    }
    return vistos;
}

TEST(CommandLine, OptionsTakeTheNextWordAsTheirValue) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Percorre({"prog"}), V{});
    EXPECT_EQ(Percorre({"prog", "--porta", "0", "--verbose", "banco.fdb"}),
              (V{"--porta=0", "--verbose", "banco.fdb"}));
    // A value may look like an option.
    EXPECT_EQ(Percorre({"prog", "--nome", "--porta"}), V{"--nome=--porta"});
}

TEST(CommandLine, AMissingValueEndsTheProgramWithTheUsageLine) {
    EXPECT_EXIT(Percorre({"prog", "--verbose", "--porta"}), testing::ExitedWithCode(2),
                "^uso: teste\n$");
}

TEST(CommandLine, UsageEndsTheProgramWithStatusTwo) {
    Argumentos a{"prog", "--desconhecida"};
    CommandLine args(a.argc(), a.argv(), "uso: prog [--porta N]");
    ASSERT_TRUE(args.next());
    EXPECT_FALSE(args.is("--porta"));
    EXPECT_EXIT(args.usage(), testing::ExitedWithCode(2), "^uso: prog \\[--porta N\\]\n$");
}

} // namespace
