#include "infrastructure/http/http_gateway_families.hpp"

namespace velmora::velm::infrastructure::http {

namespace {

class HttpApiCallGateway final : public port::ApiCallGateway {
  public:
    explicit HttpApiCallGateway(ServiceCalls& calls) : calls_(calls) {}

    port::ApiCallResult call(const port::HttpTransportRequest& request) override {
        port::HttpTransportResponse response =
            calls_.exchange(request.method, request.path, request.body, request.headers);
        auto failure = ServiceCalls::failureOf(response);
        return {std::move(response), std::move(failure)};
    }

  private:
    ServiceCalls& calls_;
};

}  // namespace

std::unique_ptr<port::ApiCallGateway> makeHttpApiCallGateway(ServiceCalls& calls) {
    return std::make_unique<HttpApiCallGateway>(calls);
}

}  // namespace velmora::velm::infrastructure::http
