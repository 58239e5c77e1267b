#!/usr/bin/env bash
# Fetches the WebView2 SDK (the NuGet package Microsoft.Web.WebView2) the way
# a developer's machine would: a restore of a one-item project by the dotnet
# CLI, from whatever NuGet sources the machine's configuration names, into a
# package folder of the build. The version is pinned and the package checked
# against its SHA-256 before anything in it is used.
#
#   tools/windows/webview2_sdk.sh PACKAGES_DIR
#
# Prints the SDK's native folder (include/, x64/). Exits 3, saying why, when
# no dotnet CLI or no NuGet source answers; 1 when the package is not the one
# pinned.
set -euo pipefail

version=1.0.3719.77
sha256=2f6be3a10a1a8d6d1fde986af4131dab344f8181fffe75590824e0f4b037ed73
id=microsoft.web.webview2

packages=$(realpath -m "${1:?usage: webview2_sdk.sh PACKAGES_DIR}")
package_dir="$packages/$id/$version"
nupkg="$package_dir/$id.$version.nupkg"
native="$package_dir/build/native"

check() {
  local got
  got=$(sha256sum "$nupkg" | cut -d' ' -f1)
  if [[ "$got" != "$sha256" ]]; then
    echo "webview2-sdk: $nupkg has SHA-256 $got, want $sha256" >&2
    return 1
  fi
}

if [[ ! -f "$nupkg" ]]; then
  if ! command -v dotnet >/dev/null; then
    echo "webview2-sdk: no dotnet CLI: cannot fetch Microsoft.Web.WebView2 $version" >&2
    exit 3
  fi
  project=$(mktemp -d)
  trap 'rm -rf "$project"' EXIT
  # No framework of its own, so that the restore fetches this package only.
  cat >"$project/fetch.csproj" <<PROJECT
<Project Sdk="Microsoft.NET.Sdk">
  <PropertyGroup>
    <TargetFramework>netstandard2.0</TargetFramework>
    <DisableImplicitFrameworkReferences>true</DisableImplicitFrameworkReferences>
  </PropertyGroup>
  <ItemGroup>
    <PackageDownload Include="Microsoft.Web.WebView2" Version="[$version]" />
  </ItemGroup>
</Project>
PROJECT
  if ! log=$(DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 \
             dotnet restore "$project/fetch.csproj" --packages "$packages" 2>&1); then
    echo "webview2-sdk: no NuGet source answered with Microsoft.Web.WebView2 $version:" >&2
    grep -E "error|warn" <<<"$log" | head -n 5 >&2 || true
    exit 3
  fi
fi
check
for file in include/WebView2.h include/WebView2EnvironmentOptions.h x64/WebView2Loader.dll \
            x64/WebView2Loader.dll.lib; do
  [[ -f "$native/$file" ]] || { echo "webview2-sdk: the package lacks $file" >&2; exit 1; }
done
echo "$native"
