// Conformance of the interpreter kit: values and types, members and attributes, hidden
// members, the "_put" hook, natives, global objects swapped and restored, and scripts that
// fail, run away or recurse without end.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kits/scriptease/ScriptEase.h"

namespace {

// Globals, because the kit calls plain functions that get no test object. SetUp empties both
// before each KitTest case; a test outside that fixture has to clear what it reads.
std::vector<std::string> gErrors;
std::vector<std::string> gPuts;

void RecordError(jseContext, const char* message)
{
    gErrors.push_back(message);
}

class KitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gErrors.clear();
        gPuts.clear();
        mEngine = jseInitializeEngine();
        jseExternalLinkParameters parameters;
        parameters.PrintErrorFunc = RecordError;
        // Large enough for the loop of 20000 rounds in AContinuedBudgetIsSharedWithTheRunsBefore,
        // yet soon spent by the scripts that loop without end.
        parameters.cpuBudget = 200'000;
        mContext = jseInitializeExternalLink(mEngine, &mLinkData, &parameters, "window");
        // A failed assertion leaves SetUp here, so the library is not loaded into a null context.
        ASSERT_NE(mContext, nullptr);
        LoadLibrary_All(mContext);
        mScope = new jseTemporaryScope(mContext);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the scope was opened on the context and the context on the engine,
        // so each goes before what it rests on.
        delete mScope;
        jseTerminateExternalLink(mContext);
        jseTerminateEngine(mEngine);
    }

    // The script's result as a string ("!" when it failed).
    std::string Eval(const char* text)
    {
        jseVariable result = nullptr;
        // A failed run returns before the result is touched, so there is nothing to destroy on
        // this path. Tests can tell "!" from an empty string, which stands for a run that
        // succeeded without a result variable.
        if (!jseInterpret(mContext, text, &result))
            return "!";
        // The text is copied into a std::string before the variable it was read from is destroyed;
        // returning the pointer itself would tie the caller to a variable that is gone.
        std::string value = result ? jseGetString(mContext, result, nullptr) : "";
        if (result)
            jseDestroyVariable(mContext, result);
        return value;
    }

    jseVariable Global() { return jseGlobalObject(mContext); }

    jseEngineRecord* mEngine = nullptr;
    jseContext mContext = nullptr;
    jseTemporaryScope* mScope = nullptr;
    int mLinkData = 0;
};

TEST_F(KitTest, ResultTypesAndValues)
{
    struct Case {
        const char* script;
        jseDataType type;
        const char* text;
    } cases[] = {
        {"undefined", jseTypeUndefined, "undefined"},
        {"null", jseTypeNull, "null"},
        {"1 < 2", jseTypeBoolean, "true"},
        {"({a: 1})", jseTypeObject, "[object Object]"},
        {"'a' + 'b'", jseTypeString, "ab"},
        {"6 * 7", jseTypeNumber, "42"},
        {"[1, 2].length", jseTypeNumber, "2"},
    };
    // Type and text are checked apart, because the text alone cannot tell the number 42 from the
    // string "42", or null from the string "null".
    for (const Case& c : cases) {
        jseVariable result = nullptr;
        ASSERT_TRUE(jseInterpret(mContext, c.script, &result)) << c.script;
        EXPECT_EQ(jseGetType(mContext, result), c.type) << c.script;
        EXPECT_STREQ(jseGetString(mContext, result, nullptr), c.text) << c.script;
        jseDestroyVariable(mContext, result);
    }
    EXPECT_TRUE(gErrors.empty());
    // The link data is handed back as the same pointer that SetUp passed in, not as a copy of the
    // int.
    EXPECT_EQ(jseGetLinkData(mContext), &mLinkData);
}

TEST_F(KitTest, MembersWrittenByTheProgramAreSeenByScriptsAndBack)
{
    jseVariable global = Global();
    jsePutString(mContext, jseMember(mContext, global, "title", jseTypeString), "Hello");
    jsePutLong(mContext, jseMember(mContext, global, "count", jseTypeNumber), 41);
    jsePutBoolean(mContext, jseMember(mContext, global, "flag", jseTypeBoolean), true);
    jseVariable object = jseMember(mContext, global, "thing", jseTypeObject);
    jsePutString(mContext, jseIndexMemberEx(mContext, object, 3, jseTypeString, jseCreateVar), "third");
    // The sum shows that count arrived as a number: 41 + 1 gives 42, while a string "41" would
    // have been joined to "411". The index 3 set by the program is the same member that the script
    // names thing[3].
    EXPECT_EQ(Eval("title + ' ' + (count + 1) + ' ' + flag + ' ' + thing[3]"), "Hello 42 true third");

    // A script's result is the value of its last expression statement, here the assignment to n,
    // so the first assignment leaves no trace in the result.
    EXPECT_EQ(Eval("made = 'by script'; n = 2.5"), "2.5");
    EXPECT_STREQ(jseGetString(mContext, jseMember(mContext, global, "made", jseTypeString), nullptr), "by script");
    double number = 0;
    jseGetFloatIndirect(mContext, jseMember(mContext, global, "n", jseTypeNumber), &number);
    EXPECT_EQ(number, 2.5);
    // With jseDontCreateMember a missing member gives null. The typeof that follows shows that
    // looking for it did not bring it into being.
    EXPECT_EQ(jseMemberEx(mContext, global, "absent", jseTypeString, jseDontCreateMember), nullptr);
    EXPECT_EQ(Eval("typeof absent"), "undefined");

    // A member variable follows the member, not the value it had.
    jseVariable title = jseMember(mContext, global, "title", jseTypeString);
    Eval("title = 'changed'");
    // The variable was fetched before the script ran and is not fetched again, so a copy of the
    // old value would still read "Hello" here.
    EXPECT_STREQ(jseGetString(mContext, title, nullptr), "changed");
    jseDeleteMember(mContext, global, "title");
    EXPECT_EQ(Eval("typeof title"), "undefined");
}

TEST_F(KitTest, AttributesBindScriptsButNotTheProgram)
{
    struct Case {
        uint32 attributes;
        const char* afterWrite;   // the member after a script assigned "script"
        const char* afterDelete;  // typeof after a script deleted it
        const char* enumerated;   // whether for-in saw it
    } cases[] = {
        {0, "script", "undefined", "yes"},
        {jseDontEnum, "script", "undefined", "no"},
        {jseDontDelete, "script", "string", "yes"},
        {jseReadOnly, "api", "undefined", "yes"},
        {jseDontEnum | jseDontDelete | jseReadOnly, "api", "string", "no"},
    };
    // Each case takes a new object through the same steps in a fixed order: enumerate, write,
    // delete, then write and delete from the program. Enumeration has to come first, since the
    // script's delete may remove the member.
    jseVariable global = Global();
    for (const Case& c : cases) {
        jseVariable object = jseMember(mContext, global, "o", jseTypeObject);
        jseVariable member = jseMember(mContext, object, "m", jseTypeString);
        jsePutString(mContext, member, "api");
        // The attributes are set after the value. The script's assignment further down is the
        // first write by a script that meets them.
        jseSetAttributes(mContext, member, c.attributes);
        EXPECT_EQ(jseGetAttributes(mContext, member), c.attributes);
        // The variable seen is set to 'no' inside the script because it is a global that outlives
        // the run; without that, a 'yes' from an earlier case would carry over.
        EXPECT_EQ(Eval("var seen = 'no'; for (var k in o) if (k == 'm') seen = 'yes'; seen"), c.enumerated);
        // A refused write raises no error in the script: the assignment is passed over and the
        // next expression reads the old "api". The check of gErrors at the end relies on this.
        EXPECT_EQ(Eval("o.m = 'script'; o.m"), c.afterWrite) << c.attributes;
        // The delete may quietly fail as well, so typeof tells the outcome: "string" if the member
        // is still there, "undefined" if it went.
        EXPECT_EQ(Eval("delete o.m; typeof o.m"), c.afterDelete) << c.attributes;
        // The program writes and deletes whatever the attributes say.
        jsePutString(mContext, jseMember(mContext, object, "m", jseTypeString), "program");
        EXPECT_EQ(Eval("o.m"), "program");
        jseDeleteMember(mContext, object, "m");
        EXPECT_EQ(Eval("typeof o.m"), "undefined");
        // Removing the whole object makes the next case start from a new one, with no attributes
        // left from this case.
        jseDeleteMember(mContext, global, "o");
    }
    EXPECT_TRUE(gErrors.empty());
}

TEST_F(KitTest, HiddenMembersCannotBeReadWrittenOrForgedByScripts)
{
    jseVariable global = Global();
    jseVariable object = jseMember(mContext, global, "rec", jseTypeObject);
    jsePutLong(mContext, jseMember(mContext, object, "[[Address]]", jseTypeNumber), 1234);
    EXPECT_EQ(Eval("rec['[[Address]]']"), "undefined");
    // String keys and symbol keys are counted together, so the member would show up here whichever
    // of the two kinds it was stored under.
    EXPECT_EQ(Eval("Object.getOwnPropertyNames(rec).length + Object.getOwnPropertySymbols(rec).length"), "0");
    EXPECT_EQ(Eval("JSON.stringify(rec)"), "{}");
    // The script writes and then deletes under the same spelling. If that name reached the
    // program's member, the read below would find 99 or nothing instead of 1234.
    Eval("rec['[[Address]]'] = 99; delete rec['[[Address]]']");
    EXPECT_EQ(jseGetLong(mContext, jseMember(mContext, object, "[[Address]]", jseTypeNumber)), 1234);

    // A forged member on another object is no hidden member.
    Eval("fake = {}; fake['[[Address]]'] = 5");
    jseVariable fake = jseMember(mContext, global, "fake", jseTypeObject);
    // The reverse direction: the script's member is an ordinary one, so the program's lookup under
    // this name does not find it. A value in such a member therefore comes from the program, not
    // from a script.
    EXPECT_EQ(jseMemberEx(mContext, fake, "[[Address]]", jseTypeNumber, jseDontCreateMember), nullptr);
}

// The hook gets the member's name as argument 0 and the assigned value as argument 1. It logs the
// raw text but stores it with "!" added, so a later read tells whether the hook or a plain
// assignment did the storing.
void RecordPut(jseContext context)
{
    jseVariable name = jseFuncVarNeed(context, 0, jseToString);
    jseVariable value = jseFuncVarNeed(context, 1, jseToString);
    std::string key = jseGetString(context, name, nullptr);
    std::string text = jseGetString(context, value, nullptr);
    gPuts.push_back(key + "=" + text);
    // The hook stores the value itself, as a program write.
    jsePutString(context, jseMember(context, jseGetCurrentThisVariable(context), key.c_str(), jseTypeString),
        (text + "!").c_str());
}

TEST_F(KitTest, PutHookSeesScriptWritesOnly)
{
    jseVariable global = Global();
    jseVariable object = jseMember(mContext, global, "loc", jseTypeObject);
    // The members are put in place before the hook exists, so setting them up leaves nothing in
    // gPuts.
    jsePutString(mContext, jseMember(mContext, object, "href", jseTypeString), "a");
    jseVariable fixed = jseMember(mContext, object, "fixed", jseTypeString);
    jsePutString(mContext, fixed, "f");
    jseSetAttributes(mContext, fixed, jseReadOnly);
    // The two 2s are the least and the greatest number of arguments, matching the name and value
    // that RecordPut reads. Without jseDontEnum the hook itself would turn up in the for-in over
    // loc below.
    jseMemberWrapperFunction(mContext, object, "_put", RecordPut, 2, 2, jseDontEnum | jseDontDelete, 64);

    // The hook's own write is a program write and does not call the hook again: the value ends as
    // "b!" with one "!", and gPuts gains a single entry.
    EXPECT_EQ(Eval("loc.href = 'b'; loc.href"), "b!");
    // A read-only member is refused before the hook is asked. Otherwise RecordPut, whose program
    // write ignores attributes, would have left "x!" here and "fixed=x" in gPuts.
    EXPECT_EQ(Eval("loc.fixed = 'x'; loc.fixed"), "f");
    jsePutString(mContext, jseMember(mContext, object, "href", jseTypeString), "c");
    EXPECT_EQ(Eval("loc.href"), "c");
    EXPECT_EQ(Eval("var keys = []; for (var k in loc) keys.push(k); keys.join()"), "href,fixed");
    // One entry after two script assignments and one program write: neither the refused write to
    // fixed nor the program's "c" was logged.
    EXPECT_EQ(gPuts, std::vector<std::string>{"href=b"});

    // A builder takes the hook away while it writes, and adds it again.
    jseDeleteMember(mContext, object, "_put");
    // With the hook gone the assignment stores the bare value, so there is no "!" and no new entry
    // in gPuts.
    EXPECT_EQ(Eval("loc.href = 'd'; loc.href"), "d");
    jseMemberWrapperFunction(mContext, object, "_put", RecordPut, 2, 2, jseDontEnum | jseDontDelete, 64);
    EXPECT_EQ(Eval("loc.href = 'e'; loc.href"), "e!");
    EXPECT_EQ(gPuts, (std::vector<std::string>{"href=b", "href=e"}));
    EXPECT_TRUE(gErrors.empty());
}

// Counted by Twice alone, so that a test can tell a call refused by the kit from one that reached
// the native.
int gNativeCalls = 0;

void Twice(jseContext context)
{
    gNativeCalls++;
    // Argument 0 is read without looking at the count; the table's limits of 1 and 1 guarantee
    // that it is there.
    jseReturnLong(context, 2 * jseGetLong(context, jseFuncVar(context, 0)));
}

// Returns the argument count and the name of the object it was called on, such as "3:none", so one
// native shows both how many arguments came through and what this was.
void Describe(jseContext context)
{
    jseVariable self = jseGetCurrentThisVariable(context);
    // Looked up without creating it: a missing name must give null, and asking must not add an
    // empty name to the caller's object.
    jseVariable name = jseMemberEx(context, self, "name", jseTypeString, jseDontCreateMember);
    jseVariable result = jseCreateVariable(context, jseTypeString);
    std::string text = std::to_string(jseFuncVarCount(context)) + ":" +
                       (name ? jseGetString(context, name, nullptr) : "none");
    jsePutString(context, result, text.c_str());
    // The value is handed over as the result first and the native's own variable is destroyed
    // afterwards; the other order would return a variable that no longer exists.
    jseReturnVar(context, result);
    jseDestroyVariable(context, result);
}

TEST_F(KitTest, LibrariesPlaceNativesByPathAndCheckArgumentCounts)
{
    // The table is passed without a length, so the row of nulls marks its end. In the other rows
    // the two numbers after the function are the least and the greatest argument count.
    static const jseFunctionDescription table[] = {
        {"twice", Twice, 1, 1, jseDontEnum, 0x42},
        {"String.prototype.describe", Describe, 0, 255, jseDontEnum, 0x42},
        {"_prototype.describe", Describe, 0, 2, jseDontEnum, 0x42},
        {"thing._prototype.describe", Describe, 0, 0, jseDontEnum, 0x42},
        {nullptr, nullptr, 0, 0, 0, 0},
    };
    ASSERT_TRUE(jseAddLibrary(mContext, nullptr, table));
    EXPECT_EQ(Eval("twice(21)"), "42");
    // A string has no name member, hence "none"; the three arguments lie within the row's 0 to
    // 255.
    EXPECT_EQ(Eval("'s'.describe(1, 2, 3)"), "3:none");
    // A bare call runs with the global object as this, so Describe finds the global variable name
    // that the script has just set.
    EXPECT_EQ(Eval("name = 'global'; describe(1)"), "1:global");
    EXPECT_EQ(Eval("thing.name = 't'; thing.describe()"), "0:t");
    EXPECT_EQ(Eval("var keys = []; for (var k in this) if (k == 'twice') keys.push(k); keys.length"), "0");

    // The call twice(21) above has already been counted, so the counter starts again before the
    // refused calls.
    gNativeCalls = 0;
    // One argument too few or too many fails the whole script, and the native is not entered: the
    // counter stays 0 after both calls.
    EXPECT_EQ(Eval("twice()"), "!");
    EXPECT_EQ(Eval("twice(1, 2)"), "!");
    EXPECT_EQ(gNativeCalls, 0);
    // One report for each refused call. The size is asserted first because the next line reads
    // gErrors[0].
    ASSERT_EQ(gErrors.size(), 2u);
    EXPECT_NE(gErrors[0].find("TypeError"), std::string::npos) << gErrors[0];
}

TEST_F(KitTest, GlobalObjectSwappedForARunAndRestored)
{
    // A variable of the test's own that holds on to the first global through the swap, since it is
    // needed to put that object back. It is destroyed at the end of the test.
    jseVariable global = jseCreateSiblingVariable(mContext, Global());
    Eval("shared = 'from the first global'");
    jseVariable window = jseMember(mContext, global, "__win", jseTypeObject);
    // The prototype link lets names that window lacks be found in the first global. Without it
    // neither shared nor Array could be reached while window is the global object.
    jseAssign(mContext, jseMember(mContext, window, "_prototype", jseTypeObject), global);
    jsePutString(mContext, jseMember(mContext, window, "own", jseTypeString), "window's own");

    jseSetGlobalObject(mContext, window);
    // own comes from window itself, shared and Array through the prototype. The closing "false"
    // says that this and the name window are not the same object during the swap.
    EXPECT_EQ(Eval("own + ' / ' + shared + ' / ' + typeof Array + ' / ' + (this === window)"),
        "window's own / from the first global / function / false");
    // A var declared during the swap becomes a member of window. The two checks below confirm it
    // from both sides: unknown to the first global, and 1 in window.
    Eval("var created = 1");
    jseSetGlobalObject(mContext, global);
    EXPECT_EQ(Eval("typeof own + ' ' + typeof created"), "undefined undefined");
    EXPECT_EQ(jseGetLong(mContext, jseMember(mContext, window, "created", jseTypeNumber)), 1);
    jseDestroyVariable(mContext, global);
}

TEST_F(KitTest, CallFunctionWithArgumentsAndThis)
{
    Eval("function join(a, b) { return this.tag + a + b; }");
    jseVariable global = Global();
    jseVariable function = jseMember(mContext, global, "join", jseTypeObject);
    jseVariable self = CreateNewObject(mContext, "Object");
    jsePutString(mContext, jseMember(mContext, self, "tag", jseTypeString), "<");
    jseStack stack = jseCreateStack(mContext);
    jseVariable a = jseCreateVariable(mContext, jseTypeString);
    jsePutString(mContext, a, "x");
    jseVariable b = jseCreateVariable(mContext, jseTypeNumber);
    jsePutLong(mContext, b, 7);
    // Arguments are pushed from first to last, so a is "x" and b is 7; with the tag "<" from self,
    // the function returns "<x7".
    jsePush(mContext, stack, a, true);
    jsePush(mContext, stack, b, true);
    jseVariable result = nullptr;
    // The object given last becomes this. The global object has no tag, so "<" in the result can
    // only come from self.
    ASSERT_TRUE(jseCallFunction(mContext, function, stack, &result, self));
    EXPECT_STREQ(jseGetString(mContext, result, nullptr), "<x7");
    jseDestroyStack(mContext, stack);

    jseVariable array = CreateNewObject(mContext, "Array");
    // Writing index 4 of an empty array makes its length 5, although elements 0 to 3 were not set;
    // the length is the highest index plus one.
    jsePutString(mContext, jseIndexMemberEx(mContext, array, 4, jseTypeString, jseCreateVar), "e");
    EXPECT_EQ(jseGetArrayLength(mContext, array, nullptr), 5);
    jseSetArrayLength(mContext, array, 0, 2);
    EXPECT_EQ(jseGetArrayLength(mContext, array, nullptr), 2);
}

// Each script has to fail in its own way and leave the context usable. The cases run from a syntax
// error, through a thrown plain string, to deep recursion, endless loops and deeply nested source.
// In the loop with try and catch, a script that could catch the stop would start its inner loop
// again and not end, so the run itself must fail.
TEST_F(KitTest, FailingScriptsAreReportedAndTheContextGoesOn)
{
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"var = ;", "SyntaxError"},
        {"undefinedThing.x", "ReferenceError"},
        {"throw 'plain text'", "plain text"},
        {"function f() { return f(); } f()", "RangeError"},
        {"while (true) {}", "RangeError"},
        {"for (;;) { try { while (true) {} } catch (e) {} }", "RangeError"},
        {"eval('('.repeat(100000))", "RangeError"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, since the first entry is the one compared.
        gErrors.clear();
        EXPECT_EQ(Eval(c.script), "!") << c.script;
        ASSERT_FALSE(gErrors.empty()) << c.script;
        EXPECT_NE(gErrors[0].find(c.error), std::string::npos) << c.script << ": " << gErrors[0];
        // Besides showing that the context survived, this shows that a run gets a new budget by
        // default: the endless loops had spent theirs.
        EXPECT_EQ(Eval("1 + 1"), "2") << "after " << c.script;
    }
}

TEST_F(KitTest, ContextsAreSeparateHeaps)
{
    jseExternalLinkParameters parameters;
    // Made from the engine the fixture already uses, so what is kept apart here are contexts of
    // one engine, not two engines.
    jseContext other = jseInitializeExternalLink(mEngine, nullptr, &parameters, "window");
    ASSERT_NE(other, nullptr);
    Eval("secret = 1");
    jseVariable result = nullptr;
    // The name passed when the context was made refers to its global object, so window === this
    // holds here, where no global has been swapped.
    ASSERT_TRUE(jseInterpret(other, "typeof secret + ' ' + (window === this)", &result));
    EXPECT_STREQ(jseGetString(other, result, nullptr), "undefined true");
    // TearDown ends the fixture's context alone, so this one is ended by the test, after its
    // result has been read.
    jseTerminateExternalLink(other);
    // Without an engine no context is made, and the caller gets null.
    EXPECT_EQ(jseInitializeExternalLink(nullptr, nullptr, &parameters, "window"), nullptr);
}

}  // namespace

namespace {

// Runs that continue the budget of the runs before stop together once it is spent: a
// continued run starts with what the runaway before it left, nothing, and is not started;
// without continuing, the same script has a budget of its own.
TEST_F(KitTest, AContinuedBudgetIsSharedWithTheRunsBefore)
{
    // The sum of 0 to 19999 is 19999 * 20000 / 2 = 199990000, so the expected text also proves
    // that the loop ran to its end.
    const char* shortLoop = "var n = 0; for (var i = 0; i < 20000; i++) n += i; n";
    // Run first to show that the loop fits in one budget; its failures further down are then due
    // to the continuing and not to its length.
    EXPECT_EQ(Eval(shortLoop), "199990000");
    EXPECT_EQ(Eval("while (true) {}"), "!") << "spends the whole budget";
    // Has to come after the runaway: from here on runs take up what that one left, which is
    // nothing.
    jseContinueBudget(mContext, true);
    for (int run = 0; run < 3; run++) {
        gErrors.clear();
        EXPECT_EQ(Eval(shortLoop), "!") << "run " << run;
        // A run that is not started still reports itself, and does so once.
        ASSERT_EQ(gErrors.size(), 1u);
        EXPECT_NE(gErrors[0].find("RangeError"), std::string::npos) << gErrors[0];
        EXPECT_EQ(Eval("1 + 1"), "!") << "even a script too short to be checked";
    }
    // Switching back gives the next run a full budget, with no new context needed.
    jseContinueBudget(mContext, false);
    EXPECT_EQ(Eval(shortLoop), "199990000");
}

// A script heap has a bound: growing past it stops the script with an error, the program's
// own work outside runs is not bounded, and the context goes on.
TEST(KitHeapTest, AScriptFillingItsHeapIsStoppedAndTheContextGoesOn)
{
    // This test is outside the fixture, as it needs a context with a heap limit, so it clears the
    // shared errors and builds and ends its own engine.
    gErrors.clear();
    jseEngineRecord* engine = jseInitializeEngine();
    jseExternalLinkParameters parameters;
    parameters.PrintErrorFunc = RecordError;
    // 25 times the fixture's budget, so that a script meets the heap limit before its budget is
    // spent; the error expected below is one of allocation.
    parameters.cpuBudget = 5'000'000;
    // 24 * 1048576 = 25165824 bytes.
    parameters.heapLimit = size_t(24) << 20;
    jseContext context = jseInitializeExternalLink(engine, nullptr, &parameters, "window");
    ASSERT_NE(context, nullptr);
    LoadLibrary_All(context);
    {
        // The inner block closes the scope before the context is ended below.
        jseTemporaryScope scope(context);
        // Three ways to fill the heap: many long strings, made different by the appended length,
        // many large arrays, and one string that doubles. The last has 16777216 characters after
        // 24 rounds, and the 33554432 of the next cannot fit under the limit.
        const char* scripts[] = {
            "var a = []; for (;;) a.push('x'.repeat(1000000) + a.length)",
            "var b = []; for (;;) b.push(new Array(1e6))",
            "var s = 'x'; for (;;) s = s + s",
        };
        for (const char* script : scripts) {
            gErrors.clear();
            jseVariable result = nullptr;
            EXPECT_FALSE(jseInterpret(context, script, &result)) << script;
            ASSERT_EQ(gErrors.size(), 1u) << script;
            // "alloc failed", or the engine's own report when even the error could not be made.
            EXPECT_TRUE(gErrors[0].find("alloc") != std::string::npos || gErrors[0].find("DoubleError") != std::string::npos)
                << script << ": " << gErrors[0];
            // The globals still hold what the failed script built, so they are let go first to
            // make room for the join. Naming all three works from the first round on, because
            // assigning to an undeclared name creates it.
            EXPECT_TRUE(jseInterpret(context, "a = b = s = null; [1, 2, 3].join('-')", &result)) << "after " << script;
            ASSERT_NE(result, nullptr);
            EXPECT_STREQ(jseGetString(context, result, nullptr), "1-2-3");
        }
    }
    jseTerminateExternalLink(context);
    jseTerminateEngine(engine);
}

}  // namespace
