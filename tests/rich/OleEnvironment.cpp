// The test threads start OLE themselves: the rich edit's clipboard and the ActiveX in-place
// activation need it on the window thread.
#include <gtest/gtest.h>

#include "RichTestSupport.h"

namespace {

class OleEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_ole = std::make_unique<rich_test::OleScope>(); }
    void TearDown() override { m_ole.reset(); }

private:
    std::unique_ptr<rich_test::OleScope> m_ole;
};

::testing::Environment* const g_oleEnvironment = ::testing::AddGlobalTestEnvironment(new OleEnvironment);

}  // namespace
