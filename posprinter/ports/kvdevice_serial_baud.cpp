/*
 * Reads the open port's termios2 attributes, replaces the rate code with BOTHER and writes them
 * back with the explicit speeds.
 */
#include "posprinter/ports/kvdevice_serial_baud.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

bool DefinirVelocidadeLivre(int fd, int baud) {
    termios2 atributos{};
    if (::ioctl(fd, TCGETS2, &atributos) != 0)
        return false;
    atributos.c_cflag &= ~CBAUD;
    atributos.c_cflag |= BOTHER;
    // The input rate's code field sits IBSHIFT bits higher and also gets BOTHER, so c_ispeed is
    // used as well.
    atributos.c_cflag &= ~(CBAUD << IBSHIFT);
    atributos.c_cflag |= BOTHER << IBSHIFT;
    atributos.c_ispeed = static_cast<speed_t>(baud);
    atributos.c_ospeed = static_cast<speed_t>(baud);
    return ::ioctl(fd, TCSETS2, &atributos) == 0;
}
