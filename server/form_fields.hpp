#pragma once
// The fields of an application/x-www-form-urlencoded body or query: name=value pairs joined by
// "&", "+" for a space and %XX for a byte. A broken escape or a name given twice makes the
// whole body unreadable, so that no field is taken from a body that says two things.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace grade6::server {

using FormFields = std::map<std::string, std::string, std::less<>>;

platform::Result<FormFields> parseForm(std::string_view body);

// The value of a field, or none.
std::optional<std::string> field(const FormFields& fields, std::string_view name);

// %XX for every byte but letters, digits and "-._~", as a form or a query needs it.
std::string urlEncode(std::string_view text);

// Whether the header's media type is application/x-www-form-urlencoded (parameters such as a
// charset after ";" allowed, case not counted).
bool isFormType(std::string_view contentType);

}  // namespace grade6::server
