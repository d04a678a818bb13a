/*
 * Checks both ways wait_for_user can end: its limit runs out, or a key or click arrives.
 */
#include "platform/ui/user_wait.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace vok::ui {
namespace {

using namespace std::chrono_literals;

TEST(WaitForUser, EndsAtTheLimitWithoutInput) { EXPECT_EQ(wait_for_user(5ms), WaitEnd::Timeout); }

TEST(WaitForUser, KeyOrClickEndsTheWaitAndIsConsumed) {
  struct Case {
    const char* name;
    std::function<void(QLineEdit&)> act;
  };
  const Case cases[] = {
      {"key", [](QLineEdit& edit) { QTest::keyClick(&edit, Qt::Key_X); }},
      {"click", [](QLineEdit& edit) { QTest::mouseClick(&edit, Qt::LeftButton); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QLineEdit edit;
    edit.show();
    // The zero timer needs a running event loop, so the input comes once the wait has begun.
    QTimer::singleShot(0, [&] { c.act(edit); });
    EXPECT_EQ(wait_for_user(10s), WaitEnd::User);
    // Had the key gone through, the edit would hold an x.
    EXPECT_TRUE(edit.text().isEmpty());
  }
}

}  // namespace
}  // namespace vok::ui
