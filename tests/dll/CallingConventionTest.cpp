// TN_GetValue is __cdecl: the host pops the arguments it pushed. A provider built as __stdcall
// would pop them too, and a host would go on with its stack pointer eight bytes off.

#include "ProviderFixture.h"
#include "tests/support/CdeclExports.h"

#include <string>
#include <vector>

namespace kxtest {
namespace {

using CallingConvention = ProviderTest;

TEST_F(CallingConvention, TheCheckSeesACalleeThatPopsItsArguments) {
    const auto popping =
        reinterpret_cast<GetValueExport>(reinterpret_cast<void (*)()>(&answerPoppingItsArguments));
    std::vector<std::string> values;
    const StackCheckedCall call = callCheckingTheStack(popping, "KX_System.FWVersion", values);
    EXPECT_TRUE(call.answered);
    EXPECT_EQ(values, std::vector<std::string>{"KX_System.FWVersion"});
    EXPECT_EQ(call.bytesPopped, 8) << "the key's and the list's addresses, four bytes each";
}

TEST_F(CallingConvention, TN_GetValueLeavesTheArgumentsToItsCaller) {
    const struct {
        const char* key;
        bool answered;
        std::vector<std::string> values;
    } cases[] = {
        {"KX_System.FWVersion", true, {"12.0.1045.3"}},
        {"KX_System.NotAKey", false, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> values;
        const StackCheckedCall call = callCheckingTheStack(provider().exported(), c.key, values);
        EXPECT_EQ(call.bytesPopped, 0)
            << c.key << ": TN_GetValue popped its own arguments; it is not __cdecl";
        EXPECT_EQ(call.answered, c.answered) << c.key;
        EXPECT_EQ(values, c.values) << c.key;
    }
}

} // namespace
} // namespace kxtest
