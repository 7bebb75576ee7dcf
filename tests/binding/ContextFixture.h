#pragma once
// A fresh context tree per test, with the error messages collected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding/context/Context.h"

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
