#pragma once
// A fresh context tree per test, with the error messages collected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding/context/Context.h"

// Writes a chain name0 = "[name1]", name1 = "[name2]", ... of count links (built piecewise:
// GCC 12 warns falsely, -Wrestrict, on "[" + std::to_string(i) + "]" chains at -O2 and above).
inline void WriteChain(Binding::Context& at, const std::string& name, int first, int count) {
  for (int i = first; i < first + count; ++i) {
    std::string key = name;
    key += std::to_string(i);
    std::string value = "[";
    value += name;
    value += std::to_string(i + 1);
    value += ']';
    at.SetData(key, value);
  }
}

class ContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Binding::Context::Shutdown();
    Binding::Context::Init();
    Binding::SetContextErrorSink([this](const std::string& m) { errors.push_back(m); });
  }
  void TearDown() override {
    Binding::SetContextErrorSink(nullptr);
    Binding::Context::Shutdown();
  }
  Binding::ContextMap& Root() { return *Binding::Context::Root; }
  std::vector<std::string> errors;
};
