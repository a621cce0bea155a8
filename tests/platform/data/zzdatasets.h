#pragma once
// Datasets of the shapes the program uses, against a test server.
#include "platform/data/kvremoteconnection.h"
#include "platform/data/kvremotedataset.h"
#include "server/demo/demo_data.h"
#include "tests/server/support/zzserverfixture.h"

#include <gtest/gtest.h>

class DataSetTest : public ::testing::Test {
protected:
    DataSetTest() { server.configure(connection); }

    // The users dataset: one row by key, every column, IDUSUARIO the key.
    void usersQuery(RemoteDataSet& ds, int id) {
        ds.setSql(QStringLiteral("select * from kv_usuarios where idusuario = :idusuario"));
        ds.setUpdateTable(QStringLiteral("KV_USUARIOS"));
        ds.paramByName(QStringLiteral("idusuario")).setAsInteger(id);
    }
    // A value as the server has it now.
    QVariant serverValue(const QString& sql) {
        RemoteDataSet probe(&connection, QStringLiteral("probe"));
        probe.setSql(sql);
        probe.open();
        return probe.isEmpty() ? QVariant() : probe.field(0).value();
    }
    int serverCount(const QString& sql) { return serverValue(sql).toInt(); }

    TestServer server;
    RemoteConnection connection;
};
