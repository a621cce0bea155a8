#pragma once
// The connection settings file "Param.cfg" beside the executable: section "CONEXAO" with the
// server's address ("IP"), the database ("BASE", host|path) and the middleware login
// ("USUARIO", "SENHA"), each Base64 over its Windows-1252 bytes; and the company name
// ("EMPRESA", plain text) in section "REGISTRO", which the program only reads.
#include <QString>

struct ConfiguracaoConexao {
    QString ip;
    QString base;
    QString usuario;
    QString senha;
    QString empresa;
};

// PastaDoPrograma() + "Param.cfg".
QString ArquivoParametros();

// A missing file or key reads as empty.
ConfiguracaoConexao LeConfiguracaoConexao(const QString& arquivo);

// Writes "IP", "BASE", "USUARIO" and "SENHA" in this order, keeping every other line of the
// file; creates the file when missing. Raises Exception when it cannot be written.
void GravaConfiguracaoConexao(const QString& arquivo, const ConfiguracaoConexao& configuracao);
