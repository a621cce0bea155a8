#pragma once
// The events a file may carry beside its notes: a registered cancellation (an answer retEvento
// of type 110111 whose registration status is 135, 136 or 155) marks its note cancelled, so
// that the note is never printed or attached as a valid one. The answer counts wherever the
// file holds it: in a procEventoNFe before, after or around the note, or beside the note's
// protocol inside its nfeProc, its tags written plain or with a namespace prefix ("nfe:").
#include "nfe/model/kvnfe_model.h"

#include <QString>
#include <QStringView>

#include <QHash>

// The registered cancellations of the text by the access key each cancels (the first of a key
// in the text), read in one pass over it. A malformed event is no cancellation and raises
// nothing.
QHash<QString, TCancelamentoNFe> CancelamentosRegistrados(QStringView xml);

// Marks the note cancelled when one of the cancellations names its access key: the event is
// kept in the note's cancelamento, and its protocol's status becomes 101 ("Cancelamento de
// NF-e homologado"), the status a cancelled note is consulted with.
void AplicarCancelamento(TNFe& nfe, const QHash<QString, TCancelamentoNFe>& cancelamentos);
