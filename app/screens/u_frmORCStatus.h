#pragma once
// What the orders screen and the movement window know about an order's six statuses: their
// texts, the step that follows each one, the right flag that lets a user record a step, the
// pictures that tell them apart, and the colour of an order's row by its status and age.
#include <QColor>
#include <QDate>
#include <QPixmap>
#include <QString>
#include <QVariant>

inline constexpr int kStatusEfetuado = 0;
inline constexpr int kStatusSeparado = 2;
inline constexpr int kStatusEnviado = 4;
inline constexpr int kStatusFinalizado = 5;

// "Pedido Efetuado" ... "Pedido Finalizado"; empty outside 0..5.
QString TextoStatus(int status);
// The grid's short form: "Efetuado" ... "Finalizado"; empty outside 0..5.
QString TextoCurtoStatus(int status);

// The step recorded next on an order at `status`: the following one, or step 5 again for a
// finished order.
int ProximoPasso(int status);

// The logged-in user's flag that governs a step: "PED_FINANCEIRO" for step 1 through
// "PED_FINALIZAR" for step 5; empty for step 0, which nobody records.
QString DireitoDoPasso(int passo);

// A square picture of the status, `lado` pixels wide; the grey twin shows a step the user
// cannot pick.
QPixmap ImagemStatus(int status, int lado, bool cinza = false);

// The row colour of an order: green when finished; otherwise black while its last movement
// (or, without one, its order date) lies at most one day before today's midnight, red once it
// is older. A value that is not a date-time counts as no movement.
QColor CorDoPedido(int status, const QVariant& data, const QVariant& ultimoMovimento,
                   const QDate& hoje);
