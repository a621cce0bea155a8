#pragma once
// Exceptions never cross Qt's event loop: every handler of the program runs inside
// ExecutaGuardado, which swallows the silent abort (EAbort: the handler already told the
// user) and shows any other exception in the default error box.
#include <QObject>
#include <QString>

#include <exception>
#include <functional>

void ExecutaGuardado(const std::function<void()>& acao);

// An exception's message as the user reads it.
QString MensagemDe(const std::exception& erro);

// The default error box for an exception no handler dealt with.
void MostraExcecao(const std::exception& erro);

// Connects a signal to a handler that runs inside the guard (the signal's arguments are not
// passed on).
template <typename Emissor, typename Sinal, typename Tratador>
QMetaObject::Connection LigaGuardado(Emissor* emissor, Sinal sinal, QObject* contexto,
                                     Tratador tratador) {
    return QObject::connect(emissor, sinal, contexto,
                            [tratador]() mutable { ExecutaGuardado([&] { tratador(); }); });
}
