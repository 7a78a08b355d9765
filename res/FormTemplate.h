/*
 * Holds the layout of the statistics form and the About box as constant tables, one row per
 * control. A numbered row can be found again through its IDC_ constant, while the rows with
 * IDC_STATIC share one number and cannot be told apart by it. Positions are absolute, so moving or
 * widening one control means checking its neighbours and the form's size by hand.
 */
#pragma once

// Dialog templates of the window: positions and sizes in dialog units, texts in UTF-8.
namespace quelbrin::res {

enum class ControlKind { kLabel, kGroupBox, kListView, kProgressBar, kIcon, kPushButton, kLink };

// x and y are the top left corner, cx and cy the width and height, so a control's right edge is x
// + cx.
struct DialogControl {
    int nId;  // -1 for an unnumbered control
    ControlKind kind;
    const char* pszText;
    int x, y, cx, cy;
};

inline constexpr int IDC_STATIC = -1;
inline constexpr int IDC_REQUESTS = 1000;
inline constexpr int IDC_TRAFFIC = 1001;
inline constexpr int IDC_HOST_LIST = 1002;
inline constexpr int IDC_STATUS_LIST = 1003;
inline constexpr int IDC_MALFORMED = 1004;
inline constexpr int IDC_PROGRESS = 1005;
inline constexpr int IDC_LINE = 1006;
inline constexpr int IDC_HOST_CAPTION = 1007;
inline constexpr int IDC_HOMEPAGE = 1008;
inline constexpr int IDOK = 1;

// Dialog units are measured from the font, so another face or size rescales every position and
// size below.
inline constexpr const char* kDialogFontFace = "宋体";
inline constexpr int kDialogFontPoints = 10;

// Form 101: the statistics form.
inline constexpr int kFormWidth = 359;
inline constexpr int kFormHeight = 244;
// Rows are not in reading order: the first label stands at y 30 and the second above it at y 19.
// The host list ends at 7 + 215 = 222, four units before the status list at 226, which ends at
// 353, the progress bar's right edge too (142 + 211).
inline constexpr DialogControl kForm101[] = {
    {IDC_STATIC, ControlKind::kLabel, "总访问流量:", 16, 30, 42, 8},
    {IDC_STATIC, ControlKind::kLabel, "总浏览次数:", 16, 19, 42, 8},
    {IDC_STATIC, ControlKind::kGroupBox, "访问统计", 7, 7, 115, 48},
    {IDC_REQUESTS, ControlKind::kLabel, "0", 69, 19, 50, 10},
    {IDC_TRAFFIC, ControlKind::kLabel, "0", 69, 30, 47, 8},
    {IDC_HOST_LIST, ControlKind::kListView, "", 7, 69, 215, 165},
    {IDC_STATUS_LIST, ControlKind::kListView, "", 226, 69, 127, 164},
    {IDC_HOST_CAPTION, ControlKind::kLabel, "主机地址分析结果:", 7, 58, 228, 8},
    {IDC_STATIC, ControlKind::kLabel, "错误码分析结果:", 227, 58, 57, 8},
    {IDC_PROGRESS, ControlKind::kProgressBar, "", 142, 18, 211, 14},
    {IDC_LINE, ControlKind::kLabel, "", 172, 7, 181, 8},
    {IDC_STATIC, ControlKind::kLabel, "格式错误行:", 16, 41, 42, 8},
    {IDC_MALFORMED, ControlKind::kLabel, "0", 69, 41, 47, 8},
    {IDC_STATIC, ControlKind::kLabel, "当前行数:", 133, 7, 39, 8},
};

// Dialog 100: the About box. The maker's texts are our own.
inline constexpr int kAboutWidth = 235;
inline constexpr int kAboutHeight = 79;
inline constexpr const char* kAboutCaption = "关于Quelbrin";
// Carries no scheme because it doubles as the link's visible text in the table below; whatever
// opens it has to put https in front.
inline constexpr const char* kHomePage =
    "quelbrin.example.org";  // shown as it is, opened over https
// The run of spaces in the "Home:" label leaves room for the link, which lies over it from x 65 to
// 149. A change to the label's text, the font or the link's place has to keep the two aligned.
inline constexpr DialogControl kAbout100[] = {
    {IDC_STATIC, ControlKind::kIcon, "", 7, 17, 20, 20},
    {IDC_STATIC, ControlKind::kLabel, "Quelbrin 1.0 版", 40, 10, 119, 8},
    {IDC_STATIC, ControlKind::kLabel, "版权所有 (C) 2026 Quelbrin 开发者", 40, 25, 146, 8},
    {IDOK, ControlKind::kPushButton, "确定", 178, 7, 50, 14},
    {IDC_STATIC, ControlKind::kLabel, "Email: quelbrin@example.org", 40, 40, 117, 8},
    {IDC_STATIC, ControlKind::kLabel, "Home:                            (Quelbrin)", 40, 54, 169,
     8},
    {IDC_HOMEPAGE, ControlKind::kLink, kHomePage, 65, 53, 84, 14},
};

}  // namespace quelbrin::res
