#pragma once
// The sides bench_orders_screen measures, each run in a process of its own so that its peak
// memory is its own. Each warms up, then times; each prints one line: its times in
// milliseconds, then its peak memory in KB.
#include <QString>

// How a side's process reaches the server and its database.
struct Lado {
    QString nome; // "lista", "todos" or "status"
    QString banco;
    int porta = 0;
};

// The orders list alone: qryCADORC opened on every status, as the screen opens it.
void LadoLista(const Lado& lado);
// The orders screen on "Todos", from the load to the grid's first paint; then twenty details
// opened, for the memory.
void LadoTodos(const Lado& lado);
// The orders screen on each status 0..5, from the load to the grid's first paint.
void LadoStatus(const Lado& lado);

// Runs the side the command line names; false when it names none.
bool ExecutaLado(int argc, char** argv);
