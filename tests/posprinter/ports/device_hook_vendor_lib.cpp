// A stand-in for the two printer vendors' libraries, built by the tests under both Linux
// names (libHprtPrinter.so, libInterfaceEpsonNF.so) and loaded by the hooks with dlopen. It
// appends every call to the file named by ZZ_HOOK_REGISTRO and answers what the ZZ_HOOK_*
// variables say, so the test steers it across loads and unloads.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// The variable is read on every call, so a value the test changes takes effect on the next call
// without reloading the library. An unset variable yields the default.
std::string Variavel(const char* nome, const char* padrao) {
    const char* valor = std::getenv(nome);
    return valor != nullptr ? valor : padrao;
}

// atoi turns text that is not a number into 0, so an answer that is set must be a plain integer.
int Retorno(const char* nome, int padrao) {
    const char* valor = std::getenv(nome);
    return valor != nullptr ? std::atoi(valor) : padrao;
}

// The file is opened, appended to and closed for each line, so every call is on disk before the
// next one. Without ZZ_HOOK_REGISTRO nothing is written.
void Registrar(const std::string& linha) {
    const std::string arquivo = Variavel("ZZ_HOOK_REGISTRO", "");
    if (arquivo.empty())
        return;
    if (FILE* f = std::fopen(arquivo.c_str(), "a")) {
        std::fprintf(f, "%s\n", linha.c_str());
        std::fclose(f);
    }
}

// Each byte becomes two lowercase hex digits, so the bytes 0x1B, 0x40 become "1b40".
std::string Hexa(const unsigned char* dados, unsigned int tamanho) {
    std::string texto;
    char par[3];
    for (unsigned int i = 0; i < tamanho; ++i) {
        std::snprintf(par, sizeof par, "%02x", dados[i]);
        texto += par;
    }
    return texto;
}

// Each wide character is cast to char, so only characters below 256 survive unchanged. A null
// pointer gives an empty string.
std::string Estreito(const wchar_t* texto) {
    std::string resultado;
    for (; texto != nullptr && *texto != L'\0'; ++texto)
        resultado += static_cast<char>(*texto);
    return resultado;
}

// Copies the text into the caller's buffer of that size (without the ending NUL when it fills
// it, as the libraries do).
void Preencher(char* buffer, std::size_t tamanho, const std::string& texto) {
    // Clearing the buffer first leaves NUL padding after a shorter text.
    std::memset(buffer, 0, tamanho);
    std::memcpy(buffer, texto.data(), std::min(tamanho, texto.size()));
}

// Its address is the handle handed out by PrtPrinterCreatorW. The other calls compare the handle
// they receive with it and mark a different one with "?" in the log.
int impressora = 0;

} // namespace

extern "C" {

// ---- HprtPrinter

int PrtPrinterCreatorW(void** printer, const wchar_t* model) {
    Registrar("PrtPrinterCreatorW " + Estreito(model));
    // The handle is written only when the answer is 0. With any other answer, *printer is left
    // untouched.
    const int resultado = Retorno("ZZ_HOOK_CREATOR", 0);
    if (resultado == 0)
        *printer = &impressora;
    return resultado;
}

int PrtPortOpenW(void* printer, const wchar_t* port) {
    Registrar(std::string("PrtPortOpenW ") + (printer == &impressora ? "" : "?") + Estreito(port));
    return Retorno("ZZ_HOOK_PORTOPEN", 0);
}

int PrtPortClose(void* printer) {
    Registrar(std::string("PrtPortClose") + (printer == &impressora ? "" : " ?"));
    return Retorno("ZZ_HOOK_PORTCLOSE", 0);
}

int PrtDirectIO(void* printer, const unsigned char* writeData, unsigned int writeSize,
                unsigned char* readData, unsigned int readSize, unsigned int* readCount) {
    if (writeData != nullptr)
        Registrar(std::string("PrtDirectIO escreve ") + (printer == &impressora ? "" : "?") +
                  Hexa(writeData, writeSize));
    if (readData != nullptr) {
        const std::string resposta = Variavel("ZZ_HOOK_LEITURA", "");
        // Only as many bytes as fit in readSize are copied. ZZ_HOOK_LEITURA_CONTAGEM can report a
        // count other than what was copied.
        const std::size_t copiar = std::min<std::size_t>(readSize, resposta.size());
        std::memcpy(readData, resposta.data(), copiar);
        *readCount = static_cast<unsigned int>(
            Retorno("ZZ_HOOK_LEITURA_CONTAGEM", static_cast<int>(copiar)));
        Registrar("PrtDirectIO le " + std::to_string(readSize));
    }
    return 0;
}

// ---- InterfaceEpsonNF

int IniciaPorta(const char* porta) {
    Registrar(std::string("IniciaPorta ") + porta);
    // These calls answer 1 unless a variable overrides them, whereas the calls above answer 0 by
    // default.
    return Retorno("ZZ_HOOK_INICIAPORTA", 1);
}

int FechaPorta() {
    Registrar("FechaPorta");
    return Retorno("ZZ_HOOK_FECHAPORTA", 1);
}

int ComandoTX(const char* comando, int tamanho) {
    Registrar("ComandoTX " + Hexa(reinterpret_cast<const unsigned char*>(comando),
                                  static_cast<unsigned>(tamanho)));
    return Retorno("ZZ_HOOK_COMANDOTX", 1);
}

int Le_Status() {
    Registrar("Le_Status");
    return Retorno("ZZ_HOOK_STATUS", 0);
}

int Le_Status_Gaveta() {
    Registrar("Le_Status_Gaveta");
    return Retorno("ZZ_HOOK_GAVETA", 0);
}

int Le_Status_Slip(char* status) {
    Registrar("Le_Status_Slip");
    // The buffer is four bytes, and the default "000" fills three of them followed by a NUL.
    Preencher(status, 4, Variavel("ZZ_HOOK_SLIP", "000"));
    return 1;
}

int LeModelo(char* modelo) {
    Registrar("LeModelo");
    Preencher(modelo, 32, Variavel("ZZ_HOOK_MODELO", " TM-T20 "));
    return Retorno("ZZ_HOOK_LEMODELO", 1);
}

int LeNumeroSerie(char* numeroSerie) {
    Registrar("LeNumeroSerie");
    Preencher(numeroSerie, 32, Variavel("ZZ_HOOK_SERIE", " ABC123 "));
    return Retorno("ZZ_HOOK_LESERIE", 1);
}

int LeMICR(char* micr) {
    Registrar("LeMICR");
    Preencher(micr, 32, "");
    return 1;
}
}
