#pragma once
// The program's start-up: the splash, the main window with its data module (and, on a
// machine without settings, the connection dialog first), the version check, the login, then
// the main window on screen. The command line is not read.
#include <QString>

class TfrmPrincipal;

// Every start-up step up to the message loop; returns the main window, shown maximized.
TfrmPrincipal* IniciaPrograma();

// The whole run: start-up, the login, the main window on screen, then the message loop. The process
// normally ends inside it.
int ExecutaPrograma();
