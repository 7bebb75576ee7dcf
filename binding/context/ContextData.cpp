/*
 * Compares the objects held by any-leaves and turns values and their kinds into text, for
 * templates and for error messages.
 */
#include "binding/context/ContextData.h"

#include "binding/context/Numbers.h"

namespace Binding {

bool AnyValue::operator==(const AnyValue& other) const {
  // Two empty values are equal here too, since both pointers are null.
  if (object == other.object) return true;
  // The types must match before equals runs, because it casts both pointers to one type. A type
  // without == leaves equals null, so separate objects of it never compare equal.
  if (!object || !other.object || type != other.type || !equals) return false;
  return equals(object.get(), other.object.get());
}

std::string ContextData::ToText() const {
  switch (GetKind()) {
    case Kind::INT: return Numbers::FormatInt(AsInt());
    case Kind::FLOAT: return Numbers::FormatFloat(AsFloat());
    case Kind::STRING: return AsString();
    default: return {};
  }
}

const char* KindName(ContextData::Kind kind) {
  switch (kind) {
    case ContextData::Kind::NONE: return "none";
    case ContextData::Kind::INT: return "integer";
    case ContextData::Kind::FLOAT: return "float";
    case ContextData::Kind::STRING: return "string";
    case ContextData::Kind::ANY: return "object";
    case ContextData::Kind::NODE: return "node";
  }
  return "?";
}

}  // namespace Binding
