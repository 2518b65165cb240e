#pragma once
// The one statement object that every query and write of the app runs on. A reader sets the
// text, attaches its result handler and executes; the handler detaches itself first. A writer
// sets the text and its parameters and attaches no handler. Blocking, loop thread only.

#include <functional>
#include <string>
#include <vector>

#include "platform/result.hpp"
#include "store/sql_connection.hpp"

namespace grade6 {

class SqlStatement {
 public:
  using ResultHandler = std::function<void(const SqlResult&)>;

  // The statement runs on `connection`, which must outlive it.
  explicit SqlStatement(SqlConnection& connection) : connection_(connection) {}

  // A new text drops the parameters bound for the previous one.
  void setText(std::string text);
  const std::string& text() const { return text_; }
  void setParameters(std::vector<std::string> parameters) { parameters_ = std::move(parameters); }

  void setResultHandler(ResultHandler handler) { resultHandler_ = std::move(handler); }
  void clearResultHandler() { resultHandler_ = nullptr; }
  bool hasResultHandler() const { return resultHandler_ != nullptr; }

  // The error notice: runs when an execution fails.
  std::function<void()> onFailed;

  // On success the attached result handler has run when this returns. On failure the handler is
  // detached without running and onFailed runs.
  platform::Status execute();

 private:
  SqlConnection& connection_;
  std::string text_;
  std::vector<std::string> parameters_;
  ResultHandler resultHandler_;
};

}  // namespace grade6
