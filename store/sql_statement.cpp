#include "store/sql_statement.hpp"

namespace grade6 {

void SqlStatement::setText(std::string text) {
  text_ = std::move(text);
  parameters_.clear();
}

platform::Status SqlStatement::execute() {
  auto result = connection_.run(text_, parameters_);
  if (!result) {
    clearResultHandler();
    if (onFailed) onFailed();
    return platform::Error{result.error()};
  }
  // The handler detaches itself while it runs, so it runs from a copy.
  if (auto handler = resultHandler_) handler(*result);
  return {};
}

}  // namespace grade6
