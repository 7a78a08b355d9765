// quelbrin-analyze: runs the analysis worker over one file with no view and prints its counters.
// The benchmark scripts time it as a whole process, beside `wc -l` on the same file.
#include <cstdio>
#include <string_view>

#include "engine/run/AnalyzeLogThread.h"
#include "engine/util/DecimalText.h"
#include "engine/run/LogAnalyzerDoc.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: quelbrin-analyze LOG\n", stderr);
        return 2;
    }
    auto pDoc = quelbrin::CLogAnalyzerDoc::Create();
    pDoc->SetPathName(argv[1]);
    if (quelbrin::AnalyzeLogThread(*pDoc, nullptr) != 1) return 1;
    const std::string_view bytes = quelbrin::CDecimalText(pDoc->m_nTotalBytes.Value());
    std::printf("requests %lld bytes %.*s malformed %zu hosts %zu\n",
                static_cast<long long>(pDoc->m_nRequests), static_cast<int>(bytes.size()),
                bytes.data(), pDoc->m_listBadLines.size(), pDoc->m_mapHosts.size());
    return 0;
}
