#pragma once

// The texts of the details window's tables, UTF-8.
namespace quelbrin::res {

inline constexpr const char* kPanelHeadingMethod = "方法";
inline constexpr const char* kPanelHeadingPath = "路径";
inline constexpr const char* kPanelHeadingReferrer = "来源页";
inline constexpr const char* kPanelHeadingAgent = "客户端";
// The status classes' headings, in the order of StatusClass.
inline constexpr const char* kStatusClassNames[] = {"2xx", "3xx", "4xx", "5xx", "其他"};

}  // namespace quelbrin::res
