/*
 * Connects the context tree to an engine. Installing registers two shared services and an error
 * sink. Every published value makes sure the root exists before it is written there, so publishing
 * also works before installation.
 */
#include "binding/components/ContextServices.h"

#include <iostream>

#include "binding/components/LocalizationBinding.h"
#include "binding/context/Context.h"

namespace Binding {

void ContextRootService::SetInt(const std::string& path, int value) {
  Context::Init();
  Context::Root->SetData(path, static_cast<int32_t>(value));
}

void ContextRootService::SetString(const std::string& path, const std::string& value) {
  Context::Init();
  Context::Root->SetData(path, value);
}

void InstallContextServices(Platform::Engine& engine) {
  // Static, so the pointers handed to the engine stay valid after this returns.
  static ContextRootService service;
  static ApplicationFonts fonts;
  Context::Init();
  engine.SetService<Services::IContextRoot>(&service);
  engine.SetService<IFontProvider>(&fonts);
  // Looked up per message: the sink outlives any one engine.
  SetContextErrorSink([](const std::string& message) {
    if (Platform::Engine* e = Platform::Engine::CurrentOrNull())
      e->GetLog().Error(message);
    else
      std::cerr << message << "\n";
  });
}

}  // namespace Binding
