#pragma once
// The loaded NF-e model as JSON, keyed by the XML tag names of the layout and nested as the
// XML nests them (the flat tax records under their group's name), so that what one reader
// loaded can be set beside what another reader found in the same file. Currency values are
// texts with four decimals, dates "yyyy-mm-dd", date-times "yyyy-mm-ddThh:nn:ss", codes
// their code texts.
#include "nfe/model/kvnfe_model.h"

#include <QJsonObject>

QJsonObject NFeParaJson(const TNFe& nfe);
