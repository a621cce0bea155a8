#pragma once
// Opening a dataset with its query run on another thread. Datasets and connections are not
// thread-safe, so the worker never touches the dataset or its connection: on the dataset's
// thread DetachedOpen closes the dataset and copies what its query needs (the connection's
// settings, the SQL with its parameter values, the declared fields) into a dataset and a
// connection of its own; the worker may change the copy's SQL and parameters and runs the
// query; back on the dataset's thread install() gives the dataset the copy's SQL, parameter
// values and rows, as an open would (its open handlers run).
//
//   auto open = std::make_shared<DetachedOpen>(qryConsulta);      // dataset's thread
//   pool.start([open] { try { open->run(); } catch (...) {} });   // worker
//   ... back on the dataset's thread: open->install();
//
// The copy's connection reports no status: the connection's status handler is not copied,
// since it would run on the worker; set one on connection() that hands the text back.
#include "platform/data/kvremoteconnection.h"

#include <optional>

class DetachedOpen {
public:
    explicit DetachedOpen(RemoteDataSet& dataSet);
    DetachedOpen(const DetachedOpen&) = delete;
    DetachedOpen& operator=(const DetachedOpen&) = delete;

    // The dataset the rows are for.
    RemoteDataSet& target() const { return target_; }
    // The copies, for the worker.
    RemoteConnection& connection() { return connection_; }
    RemoteDataSet& dataSet() { return copy_; }

    // Runs the copy's query (the worker's part); raises as an open does. The rows wait for
    // install().
    void run();
    bool hasResult() const { return result_.has_value(); }

    // The dataset's thread: the dataset takes the copy's SQL and parameter values and, when
    // run() brought rows, opens with them; otherwise it stays closed.
    void install();

private:
    RemoteDataSet& target_;
    RemoteConnection connection_;
    RemoteDataSet copy_;
    std::optional<RemoteDataSet::OpenResult> result_;
};

// Copies the SQL and the parameters (names, types, values) of one dataset into another.
void CopySqlAndParams(RemoteDataSet& from, RemoteDataSet& to);
