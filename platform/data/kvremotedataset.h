#pragma once
// A remote SQL dataset: the rows of one SELECT run by the middleware server, held in memory,
// edited with cached updates that stay pending until they are applied to the server.
//
//   RemoteDataSet qry(&connection, "qryUsuarios");
//   qry.setSql("select * from kv_usuarios where idusuario = :idusuario");
//   qry.setUpdateTable("KV_USUARIOS");
//   qry.addField({.name = "IDUSUARIO", .type = FieldType::Integer, .required = true, .key = true});
//   qry.beforePost = [](RemoteDataSet& ds) { ... };   // throwing here stops the post
//   qry.paramByName("idusuario").setAsInteger(7);
//   qry.open();
//   qry.edit(); qry.fieldByName("NOME").setAsString("ANA"); qry.post();
//   QString error = connection.applyUpdates(qry);      // empty on success
//
// States: Inactive (closed), Browse, Edit, Insert, and CalcFields while the calculate-fields
// handler runs for one record. Fields declared with addField are persistent: an open maps
// the server's columns onto them by name (a declared column the query lacks is an error,
// columns not declared are ignored). Without declared fields, fields follow the query.
//
// Applying sends, per pending row in the order the changes were made, only the changed
// columns of updatable fields (plain columns of the update table: never read-only,
// calculated, aliased or joined ones), identified by the key fields' old values; key fields
// are those flagged `key`, or else the update table's primary key as the server reported it.
// A failed apply leaves every change pending.
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

#include "platform/data/kvfield.h"
#include "platform/data/kvpackedrow.h"
#include "platform/data/kvparams.h"

class DataSource;
class RemoteConnection;

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };

class RemoteDataSet {
public:
    explicit RemoteDataSet(RemoteConnection* connection = nullptr, QString name = QString());
    ~RemoteDataSet();
    RemoteDataSet(const RemoteDataSet&) = delete;
    RemoteDataSet& operator=(const RemoteDataSet&) = delete;

    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    RemoteConnection* connection() const { return connection_; }
    void setConnection(RemoteConnection* connection) { connection_ = connection; }

    // Changing the SQL closes the dataset and rebuilds the parameters (same-named ones keep
    // their values). Parameters missing at open are sent as NULL.
    const QString& sql() const { return sql_; }
    void setSql(const QString& sql);
    Params& params() { return params_; }
    Param& paramByName(const QString& name) { return params_.paramByName(name); }

    const QString& updateTable() const { return updateTable_; }
    void setUpdateTable(const QString& table) { updateTable_ = table; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }

    Field& addField(const FieldDef& def);
    void clearFields();
    int fieldCount() const { return int(fields_.size()); }
    Field& field(int i) const { return *fields_.at(size_t(i)); }
    Field* findField(const QString& name) const;
    Field& fieldByName(const QString& name) const;

    void open();
    void close();
    bool active() const { return state_ != DataSetState::Inactive; }
    // Runs the query again and returns to the same record (by key, else by position).
    void refresh();

    DataSetState state() const { return state_; }
    int recordCount() const { return int(records_.size()); }
    bool isEmpty() const { return records_.empty(); }
    int recNo() const { return current_ + 1; } // 0 when empty
    void setRecNo(int recNo);
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int distance);
    // Moves to the first record whose fields (names joined by ";") equal the values.
    bool locate(const QString& fieldNames, const QVariantList& values);

    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    // Posts a modified record being edited or inserted; cancels an untouched one.
    void checkBrowseMode();
    bool modified() const { return modified_; }

    // Rows inserted, changed or deleted since the last open or successful apply.
    int pendingChanges() const;
    // Drops every pending change, restoring the rows as the server has them.
    void cancelUpdates();

    // A value of any record, for views (row from 0).
    QVariant valueAt(int row, int fieldIndex) const;

    // Events; an exception thrown by a before-event stops the action.
    std::function<void(RemoteDataSet&)> afterOpen;
    std::function<void(RemoteDataSet&)> afterScroll;
    std::function<void(RemoteDataSet&)> afterInsert;
    std::function<void(RemoteDataSet&)> beforePost;
    std::function<void(RemoteDataSet&)> afterPost;
    std::function<void(RemoteDataSet&)> beforeDelete;
    std::function<void(RemoteDataSet&)> afterDelete;
    std::function<void(RemoteDataSet&)> onCalcFields;

    // Record bookkeeping, public for the wire codec and the views.
    enum class RecordStatus : quint8 { Unchanged, Inserted, Modified, Deleted };
    struct Record {
        PackedRow values;
        PackedRow original; // server values of a Modified or Deleted row
        RecordStatus status = RecordStatus::Unchanged;
        quint64 changeSeq = 0; // order of the pending changes
    };
    // What an open brings: the fields (when none are declared), where each field comes
    // from, and the rows with one value per field.
    struct FieldOrigin {
        QString table;
        QString column;
        bool key = false; // in the table's primary key
    };
    struct OpenResult {
        std::vector<FieldDef> dynamicFields;
        std::vector<FieldOrigin> origins;
        std::vector<Record> rows;
    };

private:
    friend class Field;
    friend class DataSource;
    friend struct DataSetWire;
    friend class OpenResultReader;

    QVariant activeValue(int index) const;
    QVariant activeOldValue(int index) const;
    void setActiveValue(const Field& field, const QVariant& value);
    int activeRow() const;

    void checkActive() const;
    void checkCanModify() const;
    void beginInsert(int row);
    void scrollTo(int row);
    void calculate(int row);
    void calculateAll();
    bool hasCalculatedFields() const;
    // Makes an open's result the dataset's content (fields, rows, Browse state).
    void install(OpenResult result);
    void finishOpen();
    // Closes; the records go to `kept` when given.
    void closeKeeping(std::vector<Record>* kept);
    void commitUpdates();
    void emitState();

    template <typename F> void notify(F f);

    RemoteConnection* connection_;
    QString name_;
    QString sql_;
    Params params_;
    QString updateTable_;
    bool readOnly_ = false;
    std::vector<std::unique_ptr<Field>> fields_;
    bool persistentFields_ = false;

    DataSetState state_ = DataSetState::Inactive;
    std::vector<Record> records_;
    std::vector<Record> deleted_;
    int current_ = -1;
    int calcRow_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    bool modified_ = false;
    PackedRow saved_; // values before the current edit
    quint64 nextChangeSeq_ = 1;
    std::vector<DataSource*> sources_;
    // The last apply that did not come back done, and the id it went with: sent again with
    // the same changes, it keeps its id, since the server may have written it already.
    QByteArray unfinishedApply_;
    QByteArray unfinishedApplyId_;
};
