/*
 * Reports whether a QVariant holds one of the listed integer or floating-point metatypes; bool,
 * the char types and strings of digits give false.
 */
#include "posprinter/util/kvutil_variante.h"

bool VarianteNumerica(const QVariant& valor) {
    switch (valor.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}
