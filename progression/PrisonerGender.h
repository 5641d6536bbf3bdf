#pragma once
// Which look of a race the board is drawn in. Stored as an int: 0 Male, anything else Female.

namespace velmora {

enum class PrisonerGender { Male = 0, Female = 1 };

}  // namespace velmora
