#pragma once
// Substring search in time linear in text plus pattern (Knuth-Morris-Pratt), shared by the
// routines that collect or count every occurrence: a long receipt with a repetitive pattern
// never costs text length times pattern length.
#include <QtGlobal>

#include <vector>

namespace kvbusca {

// Calls visit(index) with the 0-based index of each occurrence, left to right, until visit
// returns false. Overlapping occurrences are reported only when asked for; otherwise the
// search resumes just after each match. An empty pattern has no occurrences.
template <typename Char, typename Visit>
void ocorrencias(const Char* texto, qsizetype n, const Char* padrao, qsizetype m, bool sobrepostas,
                 Visit visit) {
    if (m <= 0 || m > n)
        return;
    std::vector<qsizetype> falha(static_cast<std::size_t>(m), 0);
    for (qsizetype i = 1, k = 0; i < m; ++i) {
        while (k > 0 && padrao[i] != padrao[k])
            k = falha[k - 1];
        if (padrao[i] == padrao[k])
            ++k;
        falha[i] = k;
    }
    for (qsizetype i = 0, k = 0; i < n; ++i) {
        while (k > 0 && texto[i] != padrao[k])
            k = falha[k - 1];
        if (texto[i] == padrao[k])
            ++k;
        if (k == m) {
            if (!visit(i - m + 1))
                return;
            k = sobrepostas ? falha[k - 1] : 0;
        }
    }
}

} // namespace kvbusca
