/*
 * Keeps received requests in one SQLite table and reads them back in the order they were inserted.
 * The constructor opens the database and creates the table when it is absent; Add, All and Clear
 * then share that one connection, and each holds the mutex for its whole run. A statement that
 * cannot be prepared and a failed Exec both end in std::runtime_error.
 */
#include "tools/devserver/RequestStore.h"

#include <sqlite3.h>

#include <stdexcept>

namespace DevServer {

namespace {

// A prepared statement that is finalised on every path out.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    // When prepare fails SQLite leaves stmt null, so throwing here leaks nothing even though the
    // destructor will not run.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("request store: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  void Text(int index, const std::string& value) {
    // Parameters count from 1, while result columns count from 0. SQLITE_TRANSIENT makes SQLite
    // take its own copy, so value need not outlive the call.
    sqlite3_bind_text(stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  }
  void Int(int index, int value) { sqlite3_bind_int(stmt, index, value); }
  int Step() { return sqlite3_step(stmt); }
  std::string Column(int index) {
    // The text is fetched before its byte count, so the count is that of the UTF-8 form. The
    // pointer lasts only until the next step or finalise, hence the copy.
    const unsigned char* t = sqlite3_column_text(stmt, index);
    int n = sqlite3_column_bytes(stmt, index);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n)) : std::string();
  }
  int64_t ColumnInt(int index) { return sqlite3_column_int64(stmt, index); }

 private:
  sqlite3_stmt* stmt = nullptr;
};

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    // Copied first, because the message belongs to SQLite and is freed on the next line.
    std::string text = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("request store: " + text);
  }
}

}  // namespace

RequestStore::RequestStore(const std::string& path) {
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    std::string text = db ? sqlite3_errmsg(db) : "out of memory";
    // A failed open can still hand back a handle that needs closing, and its message must be read
    // before that.
    sqlite3_close(db);
    db = nullptr;
    throw std::runtime_error(path + ": cannot open the request database: " + text);
  }
  try {
    Exec(db,
         "create table if not exists requests ("
         " id integer primary key autoincrement, time text not null, method text not null,"
         " path text not null, query text not null, headers text not null, body text not null,"
         " status integer not null)");
  } catch (const std::exception& e) {
    // The destructor does not run for a constructor that throws, so the connection is closed here.
    sqlite3_close(db);
    db = nullptr;
    throw std::runtime_error(path + ": " + e.what());
  }
}

RequestStore::~RequestStore() { sqlite3_close(db); }

void RequestStore::Add(const RecordedRequest& r) {
  std::lock_guard lock(mutex);
  // Declared after the lock, so the statement is finalised before the mutex is released. The
  // caller's id is not stored; the table assigns one.
  Statement s(db,
              "insert into requests (time, method, path, query, headers, body, status)"
              " values (?, ?, ?, ?, ?, ?, ?)");
  s.Text(1, r.time);
  s.Text(2, r.method);
  s.Text(3, r.path);
  s.Text(4, r.query);
  s.Text(5, r.headers);
  s.Text(6, r.body);
  s.Int(7, r.status);
  if (s.Step() != SQLITE_DONE) throw std::runtime_error(std::string("request store: ") + sqlite3_errmsg(db));
}

std::vector<RecordedRequest> RequestStore::All(const std::string& path) const {
  std::lock_guard lock(mutex);
  Statement s(db, path.empty()
                      ? "select id, time, method, path, query, headers, body, status from requests order by id"
                      : "select id, time, method, path, query, headers, body, status from requests"
                        " where path = ? order by id");
  if (!path.empty()) s.Text(1, path);
  std::vector<RecordedRequest> out;
  while (s.Step() == SQLITE_ROW) {
    RecordedRequest r;
    r.id = s.ColumnInt(0);
    r.time = s.Column(1);
    r.method = s.Column(2);
    r.path = s.Column(3);
    r.query = s.Column(4);
    r.headers = s.Column(5);
    r.body = s.Column(6);
    r.status = static_cast<int>(s.ColumnInt(7));
    out.push_back(std::move(r));
  }
  return out;
}

void RequestStore::Clear() {
  std::lock_guard lock(mutex);
  // The autoincrement counter survives this: after ids 1 to 3 are cleared, the next request gets
  // 4.
  Exec(db, "delete from requests");
}

}  // namespace DevServer
