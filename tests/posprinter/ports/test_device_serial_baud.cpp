// Baud rates without a termios constant reach the kernel through termios2; `stty` cannot show
// them (it prints speed 0), so the test reads the line back with the same call.
#include "posprinter/ports/kvdevice.h"
#include "tests/posprinter/device_pares.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <gtest/gtest.h>

namespace {

TEST(VelocidadeLivre, ChegaAoTerminal) {
    device_teste::PseudoTerminal impressora;
    ASSERT_TRUE(impressora.Pronto());
    TKvDevice porta;
    porta.SetPorta(impressora.Escravo());
    for (const int baud : {12345, 250000, 9600}) {
        porta.SetBaud(baud);
        porta.Ativar();
        termios2 linha{};
        ASSERT_EQ(::ioctl(impressora.EscravoFd(), TCGETS2, &linha), 0);
        EXPECT_EQ(linha.c_ospeed, static_cast<speed_t>(baud));
        EXPECT_EQ(linha.c_ispeed, static_cast<speed_t>(baud));
        porta.Desativar();
    }
}

} // namespace
