#pragma once
// The version of this build: the source's git description when it was built ("v1.2.0-5-gabc1234",
// "abc1234-dirty"), or the project's version for a build from a source archive.
const char* TavrelBuildVersion();
