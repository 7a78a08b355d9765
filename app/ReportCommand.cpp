// Placeholder until the report command lands: prints the raw statistics.
#include <cstdio>

#include "app/Commands.h"
#include "engine/AnalyzeLogThread.h"
#include "engine/LogAnalyzerDoc.h"

namespace quelbrin {

int RunReportCommand(int argc, char** argv) {
    const char* pszPath = argv[argc - 1];
    auto pDoc = CLogAnalyzerDoc::Create();
    pDoc->SetPathName(pszPath);
    const unsigned result = AnalyzeLogThread(*pDoc, nullptr);
    std::printf("requests %lld bytes %lld malformed %zu hosts %zu\n", static_cast<long long>(pDoc->m_nRequests),
                static_cast<long long>(pDoc->m_nTotalBytes), pDoc->m_listBadLines.size(), pDoc->m_mapHosts.size());
    return result == 1 ? 0 : 1;
}

}  // namespace quelbrin
