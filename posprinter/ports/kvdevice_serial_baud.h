#pragma once
// Baud rates that have no termios constant. termios2 and <termios.h> declare the same names
// differently, so this lives in a file of its own.

// Sets both directions of the open terminal to the rate; false, with errno, when the driver
// refuses it.
bool DefinirVelocidadeLivre(int fd, int baud);
