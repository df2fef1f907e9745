#pragma once
// The wizard makes its pages by class name ("TfrmFirst"), from a table that program start fills
// before the wizard is built and empties at its end. A name without a registered class makes no
// page.

#include <functional>
#include <memory>
#include <string>

class TfrmBasePage;

// Makes a page object; the factory's caller runs its InitPage.
using TPageFactory = std::function<std::unique_ptr<TfrmBasePage>()>;

// Registers (or replaces) the class of one name; tests stand in pages of their own this way.
void RegisterPageClass(const std::string& className, TPageFactory factory);
// Registers the wizard's own page classes.
void RegisterPageClasses();
// Empties the table.
void UnregisterPageClasses();
// Constructs the page of that class and runs its InitPage; null when no class has that name.
std::unique_ptr<TfrmBasePage> CreatePage(const std::string& className);

// Registers the wizard's page classes while alive (program start, tests).
class TPageClassRegistration {
 public:
  TPageClassRegistration() { RegisterPageClasses(); }
  ~TPageClassRegistration() { UnregisterPageClasses(); }
  TPageClassRegistration(const TPageClassRegistration&) = delete;
  TPageClassRegistration& operator=(const TPageClassRegistration&) = delete;
};
