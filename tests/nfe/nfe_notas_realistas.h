#pragma once
// Notes like those shops send and receive, to check what the DANFE prints over the range real
// notes cover: from a counter sale of a few items to wholesale notes of many items with long
// descriptions, amounts up to a billion reais, and every box of the DANFE filled (discounts,
// substitution tax, IPI, freight, insurance, approximate taxes, duplicates, payments, volumes,
// pickup and delivery places, long additional data). Each is an authorised nfeProc of layout
// 4.00 whose totals add up; the same number always gives the same note.
#include <QString>

// How many there are.
constexpr int kNotasRealistas = 12;

// The n-th note (0 to kNotasRealistas - 1), as its XML text, and what it is.
QString GerarNFeRealista(int n);
QString DescricaoNFeRealista(int n);
