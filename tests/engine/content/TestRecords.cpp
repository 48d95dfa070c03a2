/*
 * Registers the fixture types under ContentTest, the derived skills with their base, so that
 * content can name them.
 */
#include "tests/engine/content/TestRecords.h"

using namespace ContentTest;

BRIM_ASSET(TestWeapon, "ContentTest")
BRIM_RECORD(TestSkill, "ContentTest")
BRIM_RECORD(TestRangedSkill, "ContentTest", .Base<TestSkill>())
BRIM_RECORD(TestMeleeSkill, "ContentTest", .Base<TestSkill>())
BRIM_ASSET(TestHero, "ContentTest")
BRIM_COMPONENT(TestAim, "ContentTest")
BRIM_COMPONENT(TestLookup, "ContentTest")
