// What a failed e-mail tells the user, against a loopback SMTP server of the test's own that
// offers no STARTTLS.
#include "platform/net/kvsmtp.h"
#include "tests/common/loopback.h"

#include <unistd.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// Greets, answers EHLO without STARTTLS and hangs up at anything else; counts connections.
class PlainSmtpServer {
public:
    PlainSmtpServer() {
        listener_ = BindLoopback(port_, SOCK_STREAM);
        listen(listener_, 8);
        thread_ = std::thread([this] { serve(); });
    }
    // Shutting the listener down makes the blocked accept in serve() return a negative value,
    // which ends its loop so join can return.
    ~PlainSmtpServer() {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    int port() const { return port_; }
    int connections() const { return connections_; }

private:
    // One connection at a time; connections_ is atomic because the test thread reads it while this
    // thread counts.
    void serve() {
        for (;;) {
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0)
                return;
            ++connections_;
            converse(client);
            close(client);
        }
    }
    // Each read is judged by its first four bytes only: "EHLO" gets the capability list again,
    // anything else, such as STARTTLS or MAIL, ends the conversation and serve() closes the
    // socket.
    static void converse(int client) {
        const std::string greeting = "220 teste ESMTP\r\n";
        send(client, greeting.data(), greeting.size(), MSG_NOSIGNAL);
        char buffer[512];
        while (recv(client, buffer, sizeof buffer, 0) > 0) {
            if (std::string(buffer, 4) != "EHLO")
                return;
            // Only SIZE is listed, so the client sees no STARTTLS capability.
            const std::string hello = "250-teste\r\n250 SIZE 100000\r\n";
            send(client, hello.data(), hello.size(), MSG_NOSIGNAL);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// SmtpSend must throw ESmtp whose message starts with the Portuguese explanation naming host:port
// and the three attempts, then carries technical detail mentioning STARTTLS; the server must have
// seen exactly three connections, one per attempt.
TEST(Smtp, AServerWithoutStartTlsIsExplainedInPortugueseBeforeTheTechnicalText) {
    PlainSmtpServer server;
    SmtpSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = server.port();
    MailMessage message;
    message.from = {QStringLiteral("loja@example.com"), QString()};
    message.to = {{QStringLiteral("suporte@example.com"), QString()}};
    message.subject = QStringLiteral("Erro");
    message.body = QStringLiteral("texto");
    try {
        SmtpSend(settings, message);
        // Reached only when SmtpSend returns without throwing.
        FAIL() << "sent without STARTTLS";
    } catch (const ESmtp& e) {
        const QString expected =
            QStringLiteral("Não foi possível enviar o e-mail (3 tentativas). O servidor "
                           "127.0.0.1:%1 não oferece conexão segura. Verifique o servidor e a "
                           "porta configurados.\nDetalhe técnico: ")
                .arg(server.port());
        EXPECT_TRUE(e.message().startsWith(expected)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("STARTTLS")) << e.message().toStdString();
    }
    EXPECT_EQ(server.connections(), 3);
}

} // namespace
