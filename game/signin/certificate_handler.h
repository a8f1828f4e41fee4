// CertificateHandler: the sign-in client's decision on a server certificate's
// problems, installed once per process as the HTTP client's certificate check.
//
// Verification is always on; this only decides what a found problem means. A
// missing certificate or a host name mismatch is refused; a chain whose only
// complaints are undetermined revocation statuses is accepted; any other chain
// problem is refused. (The TLS stack here has no online re-validation; a rebuild
// that ignores no error fails on the same problem, so refusing is that outcome.)
#pragma once

#include <string>
#include <vector>

enum class SslPolicyErrors : int {
  None = 0,
  RemoteCertificateNotAvailable = 1,
  RemoteCertificateNameMismatch = 2,
  RemoteCertificateChainErrors = 4,
};

struct X509ChainStatus {
  bool RevocationStatusUnknown = false;  // the only complaint: revocation undetermined
  int Code = 0;
  std::string Information;
};

class CertificateHandler {
 public:
  // Installs the check once; later calls do nothing.
  static void Initialize();
  [[nodiscard]] static bool IsInitialized();

  // `sender` and `certificateSubject` are for the log only; `policyErrors` is a
  // combination of SslPolicyErrors values.
  [[nodiscard]] static bool ValidateServerCertificate(const void* sender, const std::string& certificateSubject,
                                                      const std::vector<X509ChainStatus>& chain, int policyErrors);
};
