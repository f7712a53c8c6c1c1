<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko">
<context>
    <name></name>
    <message>
        <source>checkRequirements</source>
        <comment>ActionRecord</comment>
        <translation>checkRequirements</translation>
    </message>
    <message>
        <source>downloadFiles</source>
        <comment>ActionRecord</comment>
        <translation>downloadFiles</translation>
    </message>
    <message>
        <source>activateFiles</source>
        <comment>ActionRecord</comment>
        <translation>activateFiles</translation>
    </message>
    <message>
        <source>makeFilesPassive</source>
        <comment>ActionRecord</comment>
        <translation>makeFilesPassive</translation>
    </message>
    <message>
        <source>deleteFiles</source>
        <comment>ActionRecord</comment>
        <translation>deleteFiles</translation>
    </message>
    <message>
        <source>updateFileset</source>
        <comment>ActionRecord</comment>
        <translation>updateFileset</translation>
    </message>
    <message>
        <source>updateFilesetDependencies</source>
        <comment>ActionRecord</comment>
        <translation>updateFilesetDependencies</translation>
    </message>
</context>
<context>
    <name>CustomField</name>
    <message>
        <source>Field</source>
        <translation>필드</translation>
    </message>
</context>
<context>
    <name>HX</name>
    <message>
        <source>assert: (0 == fileSize || fileNum.fileOffset &lt;= fileSize). filesize:%1. fileOffset:%2</source>
        <translation>assert: (0 == fileSize || fileNum.fileOffset &lt;= fileSize). 파일 크기:%1. 파일 오프셋:%2</translation>
    </message>
</context>
<context>
    <name>HX::Catalog</name>
    <message>
        <source>Current Model Number: %1

Filesets in Inventory:

</source>
        <translation>현재 모델 번호: %1

인벤토리의 파일 세트:

</translation>
    </message>
    <message>
        <source>Filesets not meeting requirements:

</source>
        <translation>요구 사항을 충족하지 않는 파일 세트:

</translation>
    </message>
    <message>
        <source>
Worklist:

</source>
        <translation>
작업 목록:

</translation>
    </message>
    <message>
        <source>&lt;Fileset name still unknown&gt; ID:%1, revision ID:%2</source>
        <translation>&lt;파일 세트 이름 알 수 없음&gt; ID:%1, 리비전 ID:%2</translation>
    </message>
    <message>
        <source>Checking for new model version</source>
        <translation>새 모델 버전 확인 중</translation>
    </message>
    <message>
        <source>Check for new model in %1 seconds</source>
        <translation>%1초 후 새 모델 확인</translation>
    </message>
    <message>
        <source>Downloading User Manifest</source>
        <translation>사용자 매니페스트 다운로드 중</translation>
    </message>
    <message>
        <source>Downloading Smart Filter Manifests</source>
        <translation>스마트 필터 매니페스트 다운로드 중</translation>
    </message>
    <message>
        <source>Downloading Imaging Manifest</source>
        <translation>이미징 매니페스트 다운로드 중</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>실행 중</translation>
    </message>
    <message>
        <source>This computer will be shut down once its data is erased</source>
        <translation>데이터가 지워지면 이 컴퓨터가 종료됩니다</translation>
    </message>
    <message>
        <source>Executing Remote Wipe</source>
        <translation>원격 초기화 실행 중</translation>
    </message>
    <message>
        <source>Activating %1</source>
        <translation>%1 활성화 중</translation>
    </message>
    <message>
        <source>Activating fileset %1 of %2</source>
        <translation>파일세트 %1/%2 활성화 중</translation>
    </message>
    <message>
        <source>%1 could not be installed by the package manager</source>
        <translation>패키지 관리자가 %1을(를) 설치하지 못했습니다</translation>
    </message>
    <message>
        <source>Checking Files...</source>
        <translation>파일 확인 중...</translation>
    </message>
    <message>
        <source>Verifying Files...</source>
        <translation>파일 검증 중...</translation>
    </message>
    <message>
        <source>Verifying %1 of %2 filesets</source>
        <translation>파일세트 %1/%2 검증 중</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>실행 중...</translation>
    </message>
    <message>
        <source>Finished Verifying Files...</source>
        <translation>파일 검증 완료...</translation>
    </message>
    <message>
        <source>Downloading Fileset Container (%1)</source>
        <translation>파일세트 컨테이너 다운로드 중 (%1)</translation>
    </message>
    <message>
        <source>Processing requirements of %1</source>
        <translation>%1의 요구 사항 처리 중</translation>
    </message>
    <message>
        <source>No space left on device...Cannot download new Filesets.</source>
        <translation>장치에 남은 공간이 없습니다...새 파일세트를 다운로드할 수 없습니다.</translation>
    </message>
    <message>
        <source>Downloading fileset %1 of %2</source>
        <translation>파일세트 %1/%2 다운로드 중</translation>
    </message>
    <message>
        <source> Installation Successful</source>
        <translation> 설치 성공</translation>
    </message>
    <message>
        <source> Installation Failed</source>
        <translation> 설치 실패</translation>
    </message>
    <message>
        <source>Waiting for Dravik - %1</source>
        <translation>Dravik 대기 중 - %1</translation>
    </message>
    <message>
        <source>%1 (or one of its dependencies) not found on server</source>
        <translation>서버에서 %1(또는 해당 종속 항목 중 하나)을 찾을 수 없습니다</translation>
    </message>
    <message>
        <source>Your computer needs to restart to finish updating the Halvex client.</source>
        <translation>Halvex 클라이언트 업데이트를 완료하려면 컴퓨터를 다시 시작해야 합니다.</translation>
    </message>
    <message>
        <source>The update has been installed but cannot take effect until you restart.</source>
        <translation>업데이트가 설치되었지만 다시 시작할 때까지 적용되지 않습니다.</translation>
    </message>
    <message>
        <source>Updating %1 to new version</source>
        <translation>%1을(를) 새 버전으로 업데이트 중</translation>
    </message>
</context>
<context>
    <name>HX::FilesetContainer</name>
    <message>
        <source>Fileset </source>
        <translation>Fileset </translation>
    </message>
    <message>
        <source>revision </source>
        <translation>리비전 </translation>
    </message>
    <message>
        <source>Processing %1</source>
        <translation>%1 처리 중</translation>
    </message>
    <message>
        <source>Executing %1...</source>
        <translation>%1 실행 중...</translation>
    </message>
    <message>
        <source>Executing Files...</source>
        <translation>파일 실행 중...</translation>
    </message>
    <message>
        <source>Making %1 passive</source>
        <translation>%1을(를) 비활성화하는 중</translation>
    </message>
    <message>
        <source>Deleting %1</source>
        <translation>%1 삭제 중</translation>
    </message>
    <message>
        <source>Deleting empty folders of %1</source>
        <translation>%1의 빈 폴더 삭제 중</translation>
    </message>
    <message>
        <source>Checking Files...</source>
        <translation>파일 확인 중...</translation>
    </message>
    <message>
        <source>Activating Files...</source>
        <translation>파일 활성화 중...</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>실행 중...</translation>
    </message>
</context>
<context>
    <name>HX::MainController</name>
    <message>
        <source>Running...</source>
        <translation>실행 중...</translation>
    </message>
    <message>
        <source>Client is archived.</source>
        <translation>클라이언트가 보관되었습니다.</translation>
    </message>
    <message>
        <source>Blocked by local restriction</source>
        <translation>로컬 제한으로 차단됨</translation>
    </message>
    <message>
        <source>Installing %1</source>
        <translation>%1 설치 중</translation>
    </message>
    <message>
        <source>Connecting to HX Server...</source>
        <translation>HX Server에 연결 중...</translation>
    </message>
</context>
<context>
    <name>HX::ServerConnection</name>
    <message>
        <source>Building list of files to download...</source>
        <translation>다운로드할 파일 목록을 만드는 중...</translation>
    </message>
    <message>
        <source>Downloading %1</source>
        <translation>%1 다운로드 중</translation>
    </message>
    <message>
        <source>Downloading subset for %1</source>
        <translation>%1의 일부 다운로드 중</translation>
    </message>
    <message>
        <source>Sending download request to server...</source>
        <translation>서버에 다운로드 요청을 보내는 중...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>다운로드 중...</translation>
    </message>
</context>
<context>
    <name>HXIFieldChoice</name>
    <message>
        <source>true</source>
        <translation>참</translation>
    </message>
    <message>
        <source>false</source>
        <translation>거짓</translation>
    </message>
</context>
<context>
    <name>KioskServerController</name>
    <message>
        <source>Installing Software...</source>
        <translation>소프트웨어 설치 중...</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>One of the parameters is invalid.</source>
        <translation>매개변수 중 하나가 잘못되었습니다.</translation>
    </message>
    <message>
        <source>Inventory server seems to be offline.</source>
        <translation>인벤토리 서버가 오프라인인 것 같습니다.</translation>
    </message>
    <message>
        <source>Restarting apache timed out.</source>
        <translation>apache 다시 시작 시간이 초과되었습니다.</translation>
    </message>
    <message>
        <source>Database Exception occurred.</source>
        <translation>데이터베이스 예외가 발생했습니다.</translation>
    </message>
    <message>
        <source>The smart group cannot be deleted/modified because is managed by a deployment.</source>
        <translation>스마트 그룹이 배포에서 관리되므로 삭제/수정할 수 없습니다.</translation>
    </message>
    <message>
        <source>Invalid Fileset container</source>
        <translation>잘못된 파일셋 컨테이너</translation>
    </message>
    <message>
        <source>The group is not a smart group.</source>
        <translation>그룹이 스마트 그룹이 아닙니다.</translation>
    </message>
    <message>
        <source>Fileset is not complete.</source>
        <translation>파일셋이 완전하지 않습니다.</translation>
    </message>
    <message>
        <source>Item not found.</source>
        <translation>항목을 찾을 수 없습니다.</translation>
    </message>
    <message>
        <source>The same item (or an item with the same name) already exists.</source>
        <translation>같은 항목(또는 같은 이름의 항목)이 이미 있습니다.</translation>
    </message>
    <message>
        <source>One of the parameters of the request is wrong.</source>
        <translation>요청의 매개변수 중 하나가 잘못되었습니다.</translation>
    </message>
    <message>
        <source>Invalid mobile association.</source>
        <translation>잘못된 모바일 연결입니다.</translation>
    </message>
    <message>
        <source>Unknown admin.</source>
        <translation>알 수 없는 관리자입니다.</translation>
    </message>
    <message>
        <source>Model update running.</source>
        <translation>모델 업데이트가 실행 중입니다.</translation>
    </message>
    <message>
        <source>Not enough disk space.</source>
        <translation>디스크 공간이 부족합니다.</translation>
    </message>
    <message>
        <source>Invalid CRC.</source>
        <translation>잘못된 CRC입니다.</translation>
    </message>
    <message>
        <source>Revert model occurred.</source>
        <translation>모델이 되돌려졌습니다.</translation>
    </message>
    <message>
        <source>Lock or unlock command failed.</source>
        <translation>잠금 또는 잠금 해제 명령이 실패했습니다.</translation>
    </message>
    <message>
        <source>Permission denied.</source>
        <translation>권한이 거부되었습니다.</translation>
    </message>
    <message>
        <source>Admin busy: action already in progress.</source>
        <translation>관리자가 사용 중입니다: 작업이 이미 진행 중입니다.</translation>
    </message>
    <message>
        <source>Unknown admin session</source>
        <translation>알 수 없는 관리자 세션</translation>
    </message>
    <message>
        <source>Illegal admin request.</source>
        <translation>허용되지 않는 관리자 요청입니다.</translation>
    </message>
    <message>
        <source>Internal error (%1).</source>
        <translation>내부 오류(%1).</translation>
    </message>
    <message>
        <source>schedule LDAP extraction</source>
        <translation>LDAP 추출 예약</translation>
    </message>
    <message>
        <source>set/remove wipe flag</source>
        <translation>초기화 플래그 설정/해제</translation>
    </message>
    <message>
        <source>get iOS fileset report</source>
        <translation>iOS Fileset 보고서 가져오기</translation>
    </message>
    <message>
        <source>schedule evaluation of smart groups after an auto enrollment</source>
        <translation>자동 등록 후 스마트 그룹 평가 예약</translation>
    </message>
    <message>
        <source>get fileset report</source>
        <translation>Fileset 보고서 가져오기</translation>
    </message>
    <message>
        <source>Failed CRC Validation</source>
        <translation>CRC 검증 실패</translation>
    </message>
    <message>
        <source>Waiting for user to log out...</source>
        <translation>사용자가 로그아웃하기를 기다리는 중...</translation>
    </message>
    <message>
        <source>Waiting for user to log in...</source>
        <translation>사용자가 로그인하기를 기다리는 중...</translation>
    </message>
    <message>
        <source>Network error</source>
        <translation>네트워크 오류</translation>
    </message>
    <message>
        <source>Waiting for dravik...</source>
        <translation>Dravik을 기다리는 중...</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>유휴</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>다운로드 중</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>다운로드됨</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>활성</translation>
    </message>
    <message>
        <source>Passive</source>
        <translation>수동</translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation>삭제됨</translation>
    </message>
    <message>
        <source>Installed Successfully</source>
        <translation>설치 성공</translation>
    </message>
    <message>
        <source>Install failed</source>
        <translation>설치 실패</translation>
    </message>
    <message>
        <source>Disk Full!</source>
        <translation>디스크가 가득 찼습니다!</translation>
    </message>
    <message>
        <source>Installer running now</source>
        <translation>설치 프로그램 실행 중</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>오류</translation>
    </message>
    <message>
        <source>Files were not found on the server</source>
        <translation>서버에서 파일을 찾을 수 없습니다</translation>
    </message>
    <message>
        <source>Error while downloading from server</source>
        <translation>서버에서 다운로드하는 중 오류 발생</translation>
    </message>
    <message>
        <source>Associated</source>
        <translation>연결됨</translation>
    </message>
    <message>
        <source>Dravik/Server Disk Full</source>
        <translation>Dravik/서버 디스크가 가득 참</translation>
    </message>
    <message>
        <source>Installation cancelled by the user</source>
        <translation>사용자가 설치를 취소함</translation>
    </message>
    <message>
        <source>Fileset install failed, a more recent version is installed</source>
        <translation>Fileset 설치 실패, 더 최신 버전이 설치되어 있습니다</translation>
    </message>
    <message>
        <source>Uninstaller running now</source>
        <translation>제거 프로그램 실행 중</translation>
    </message>
    <message>
        <source>Uninstall failed</source>
        <translation>제거 실패</translation>
    </message>
    <message>
        <source>Activating...</source>
        <translation>활성화하는 중...</translation>
    </message>
    <message>
        <source>Script execution failure</source>
        <translation>스크립트 실행 실패</translation>
    </message>
    <message>
        <source>Not installed: client is inventory only.</source>
        <translation>설치되지 않음: 클라이언트가 인벤토리 전용입니다.</translation>
    </message>
    <message>
        <source>In Conflict(s)</source>
        <translation>충돌 있음</translation>
    </message>
    <message>
        <source>Available in Kiosk</source>
        <translation>Kiosk에서 사용 가능</translation>
    </message>
    <message>
        <source>Not available in Kiosk because a non Kiosk revision is installed</source>
        <translation>Kiosk가 아닌 리비전이 설치되어 있어 Kiosk에서 사용할 수 없음</translation>
    </message>
    <message>
        <source>Halvex client is about to close.</source>
        <translation>Halvex 클라이언트가 곧 종료됩니다.</translation>
    </message>
    <message>
        <source>Requirements Not Met: Winget</source>
        <translation>요구 사항 미충족: Winget</translation>
    </message>
    <message>
        <source>Requirements Not Met: Script</source>
        <translation>요구 사항 미충족: 스크립트</translation>
    </message>
    <message>
        <source>Requirements Not Met: Insufficient Memory</source>
        <translation>요구 사항 미충족: 메모리 부족</translation>
    </message>
    <message>
        <source>Requirements Not Met: System Version</source>
        <translation>요구 사항 미충족: 시스템 버전</translation>
    </message>
    <message>
        <source>Requirements Not Met: Architecture</source>
        <translation>요구 사항 미충족: 아키텍처</translation>
    </message>
    <message>
        <source>Waiting for higher priority Filesets...</source>
        <translation>우선순위가 더 높은 Fileset을 기다리는 중...</translation>
    </message>
    <message>
        <source>Mac App Store license fatal error</source>
        <translation>Mac App Store 라이선스 치명적 오류</translation>
    </message>
    <message>
        <source>Mac App Store license associated</source>
        <translation>Mac App Store 라이선스 연결됨</translation>
    </message>
    <message>
        <source>Not Enough App Store VPP license</source>
        <translation>App Store VPP 라이선스가 부족합니다</translation>
    </message>
    <message>
        <source>User needs to accept the invite to the organization with a valid iTunes account.</source>
        <translation>사용자가 유효한 iTunes 계정으로 조직의 초대를 수락해야 합니다.</translation>
    </message>
    <message>
        <source>No VPP license associated to this fileset</source>
        <translation>이 Fileset에 연결된 VPP 라이선스가 없습니다</translation>
    </message>
    <message>
        <source>No VPP user for this application&apos;s VPP token associated to the device.</source>
        <translation>이 응용 프로그램의 VPP 토큰에 대한 VPP 사용자가 장치에 연결되어 있지 않습니다.</translation>
    </message>
    <message>
        <source>VPP user is retired.</source>
        <translation>VPP 사용자가 사용 중지되었습니다.</translation>
    </message>
    <message>
        <source>No VPP token associated to this fileset</source>
        <translation>이 Fileset에 연결된 VPP 토큰이 없습니다</translation>
    </message>
    <message>
        <source>Installed via Mac App Store</source>
        <translation>Mac App Store를 통해 설치됨</translation>
    </message>
    <message>
        <source>Installing via Mac App Store (can take some time)</source>
        <translation>Mac App Store를 통해 설치하는 중 (시간이 걸릴 수 있음)</translation>
    </message>
    <message>
        <source>VPP License for asset can not be assigned to a device</source>
        <translation>자산의 VPP 라이선스를 장치에 할당할 수 없습니다</translation>
    </message>
    <message>
        <source>Application is not a VPP application.</source>
        <translation>응용 프로그램이 VPP 응용 프로그램이 아닙니다.</translation>
    </message>
    <message>
        <source>Apple MDM OS Update is not supported</source>
        <translation>Apple MDM OS 업데이트는 지원되지 않습니다</translation>
    </message>
    <message>
        <source>Preparing MDM OS Update scheduling</source>
        <translation>MDM OS 업데이트 예약을 준비하는 중</translation>
    </message>
    <message>
        <source>Download of dependency fileset failure</source>
        <translation>종속 Fileset 다운로드 실패</translation>
    </message>
    <message>
        <source>Activation of dependency fileset failure</source>
        <translation>종속 Fileset 활성화 실패</translation>
    </message>
    <message>
        <source>Failed to make dependencies passive.</source>
        <translation>종속 항목을 수동으로 전환하지 못했습니다.</translation>
    </message>
    <message>
        <source>Failed to delete dependencies.</source>
        <translation>종속 항목을 삭제하지 못했습니다.</translation>
    </message>
    <message>
        <source>Update of dependency fileset failure</source>
        <translation>종속 Fileset 업데이트 실패</translation>
    </message>
    <message>
        <source>Waiting for user to log out to install dependency...</source>
        <translation>종속 항목을 설치하기 위해 사용자가 로그아웃하기를 기다리는 중...</translation>
    </message>
    <message>
        <source>Dependency fileset failed</source>
        <translation>종속 Fileset 실패</translation>
    </message>
    <message>
        <source>Dependency fileset has conflict(s)</source>
        <translation>종속 Fileset에 충돌이 있습니다</translation>
    </message>
    <message>
        <source>Superseded by another DDM Configuration of the same type</source>
        <translation>같은 유형의 다른 DDM 구성으로 대체됨</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>건너뜀</translation>
    </message>
    <message>
        <source>Requirements Not Met: Will Not Retry</source>
        <translation>요구 사항 미충족: 다시 시도하지 않음</translation>
    </message>
    <message>
        <source>Excluded</source>
        <translation>제외됨</translation>
    </message>
    <message>
        <source>Remote Wipe Executed</source>
        <translation>원격 초기화 실행됨</translation>
    </message>
    <message>
        <source>Requirements Met</source>
        <translation>요구 사항 충족</translation>
    </message>
    <message>
        <source>Installed</source>
        <translation>설치됨</translation>
    </message>
    <message>
        <source>Handled via MDM</source>
        <translation>MDM을 통해 처리됨</translation>
    </message>
    <message>
        <source>Profile installation failure</source>
        <translation>프로파일 설치 실패</translation>
    </message>
    <message>
        <source>Profiles cannot be managed via the profiles command since macOS 11</source>
        <translation>macOS 11부터는 profiles 명령으로 프로파일을 관리할 수 없습니다</translation>
    </message>
    <message>
        <source>Profile is partially installed.</source>
        <translation>프로파일이 부분적으로 설치되었습니다.</translation>
    </message>
    <message>
        <source>Windows Profile requires an MDM device.</source>
        <translation>Windows 프로파일에는 MDM 장치가 필요합니다.</translation>
    </message>
    <message>
        <source>Application missing on the client.</source>
        <translation>클라이언트에 응용 프로그램이 없습니다.</translation>
    </message>
    <message>
        <source>Installed application is outdated.</source>
        <translation>설치된 응용 프로그램이 오래되었습니다.</translation>
    </message>
    <message>
        <source>Software Update missing on the client.</source>
        <translation>클라이언트에 소프트웨어 업데이트가 없습니다.</translation>
    </message>
    <message>
        <source>Software Update is outdated.</source>
        <translation>소프트웨어 업데이트가 오래되었습니다.</translation>
    </message>
    <message>
        <source>Policy applied: Application blocked</source>
        <translation>정책 적용됨: 응용 프로그램 차단됨</translation>
    </message>
    <message>
        <source>Policy applied at Google</source>
        <translation>Google에서 정책 적용됨</translation>
    </message>
    <message>
        <source>Removal blocked at Google</source>
        <translation>Google에서 제거 차단됨</translation>
    </message>
    <message>
        <source>Policy removed at Google</source>
        <translation>Google에서 정책 제거됨</translation>
    </message>
    <message>
        <source>Downloading: %1%</source>
        <translation>다운로드 중: %1%</translation>
    </message>
    <message>
        <source>Installed via Kiosk</source>
        <translation>Kiosk를 통해 설치됨</translation>
    </message>
    <message>
        <source>Installed as dependency</source>
        <translation>종속 항목으로 설치됨</translation>
    </message>
    <message>
        <source>Fileset Error</source>
        <translation>Fileset 오류</translation>
    </message>
    <message>
        <source>B</source>
        <comment>bytes</comment>
        <translation>B</translation>
    </message>
    <message>
        <source>kB</source>
        <comment>kilobytes</comment>
        <translation>kB</translation>
    </message>
    <message>
        <source>MB</source>
        <comment>megabytes</comment>
        <translation>MB</translation>
    </message>
    <message>
        <source>GB</source>
        <comment>gigabytes</comment>
        <translation>GB</translation>
    </message>
    <message>
        <source>TB</source>
        <comment>terabytes</comment>
        <translation>TB</translation>
    </message>
    <message>
        <source>Hz</source>
        <comment>hertz</comment>
        <translation>Hz</translation>
    </message>
    <message>
        <source>kHz</source>
        <comment>kilohertz</comment>
        <translation>kHz</translation>
    </message>
    <message>
        <source>MHz</source>
        <comment>megahertz</comment>
        <translation>MHz</translation>
    </message>
    <message>
        <source>GHz</source>
        <comment>gigahertz</comment>
        <translation>GHz</translation>
    </message>
    <message>
        <source>THz</source>
        <comment>terahertz</comment>
        <translation>THz</translation>
    </message>
    <message>
        <source>macOS</source>
        <translation>macOS</translation>
    </message>
    <message>
        <source>macOS (Intel)</source>
        <translation>macOS (Intel)</translation>
    </message>
    <message>
        <source>macOS (PPC)</source>
        <translation>macOS (PPC)</translation>
    </message>
    <message>
        <source>macOS (Silicon)</source>
        <translation>macOS (Silicon)</translation>
    </message>
    <message>
        <source>Mac OS X 10.3 Panther (PPC)</source>
        <translation>Mac OS X 10.3 Panther (PPC)</translation>
    </message>
    <message>
        <source>Mac OS X 10.4 Tiger (PPC)</source>
        <translation>Mac OS X 10.4 Tiger (PPC)</translation>
    </message>
    <message>
        <source>Mac OS X 10.4 Tiger (Intel)</source>
        <translation>Mac OS X 10.4 Tiger (Intel)</translation>
    </message>
    <message>
        <source>Mac OS X 10.5 Leopard (PPC)</source>
        <translation>Mac OS X 10.5 Leopard (PPC)</translation>
    </message>
    <message>
        <source>Mac OS X 10.5 Leopard (Intel)</source>
        <translation>Mac OS X 10.5 Leopard (Intel)</translation>
    </message>
    <message>
        <source>Mac OS X 10.6 Snow Leopard</source>
        <translation>Mac OS X 10.6 Snow Leopard</translation>
    </message>
    <message>
        <source>Mac OS X 10.7 Lion</source>
        <translation>Mac OS X 10.7 Lion</translation>
    </message>
    <message>
        <source>Mac OS X 10.8 Mountain Lion</source>
        <translation>Mac OS X 10.8 Mountain Lion</translation>
    </message>
    <message>
        <source>Mac OS X 10.9 Mavericks</source>
        <translation>Mac OS X 10.9 Mavericks</translation>
    </message>
    <message>
        <source>Mac OS X 10.10 Yosemite</source>
        <translation>Mac OS X 10.10 Yosemite</translation>
    </message>
    <message>
        <source>Mac OS X 10.11 ElCapitan</source>
        <translation>Mac OS X 10.11 ElCapitan</translation>
    </message>
    <message>
        <source>macOS 10.12 Sierra</source>
        <translation>macOS 10.12 Sierra</translation>
    </message>
    <message>
        <source>macOS 10.13 High Sierra</source>
        <translation>macOS 10.13 High Sierra</translation>
    </message>
    <message>
        <source>macOS 10.14 Mojave</source>
        <translation>macOS 10.14 Mojave</translation>
    </message>
    <message>
        <source>macOS 10.15 Catalina</source>
        <translation>macOS 10.15 Catalina</translation>
    </message>
    <message>
        <source>macOS 11 Big Sur</source>
        <translation>macOS 11 Big Sur</translation>
    </message>
    <message>
        <source>macOS 12 Monterey</source>
        <translation>macOS 12 Monterey</translation>
    </message>
    <message>
        <source>macOS 13 Ventura</source>
        <translation>macOS 13 Ventura</translation>
    </message>
    <message>
        <source>macOS 14 Sonoma</source>
        <translation>macOS 14 Sonoma</translation>
    </message>
    <message>
        <source>macOS 15 Sequoia</source>
        <translation>macOS 15 Sequoia</translation>
    </message>
    <message>
        <source>macOS 26 Tahoe</source>
        <translation>macOS 26 Tahoe</translation>
    </message>
    <message>
        <source>macOS 27 Golden Gate</source>
        <translation>macOS 27 Golden Gate</translation>
    </message>
    <message>
        <source>Windows</source>
        <translation>Windows</translation>
    </message>
    <message>
        <source>Windows Dravik</source>
        <translation>Windows Dravik</translation>
    </message>
    <message>
        <source>Windows 2000</source>
        <translation>Windows 2000</translation>
    </message>
    <message>
        <source>Windows XP</source>
        <translation>Windows XP</translation>
    </message>
    <message>
        <source>Windows Vista</source>
        <translation>Windows Vista</translation>
    </message>
    <message>
        <source>Windows 7</source>
        <translation>Windows 7</translation>
    </message>
    <message>
        <source>Windows 8</source>
        <translation>Windows 8</translation>
    </message>
    <message>
        <source>Windows 8.1</source>
        <translation>Windows 8.1</translation>
    </message>
    <message>
        <source>Windows 10.0</source>
        <translation>Windows 10.0</translation>
    </message>
    <message>
        <source>Windows 11.0</source>
        <translation>Windows 11.0</translation>
    </message>
    <message>
        <source>Windows Server 2008 R2</source>
        <translation>Windows Server 2008 R2</translation>
    </message>
    <message>
        <source>Windows Server 2012</source>
        <translation>Windows Server 2012</translation>
    </message>
    <message>
        <source>Windows Server 2012 R2</source>
        <translation>Windows Server 2012 R2</translation>
    </message>
    <message>
        <source>Windows Server 2016</source>
        <translation>Windows Server 2016</translation>
    </message>
    <message>
        <source>Windows Server 2019</source>
        <translation>Windows Server 2019</translation>
    </message>
    <message>
        <source>Windows Server 2022</source>
        <translation>Windows Server 2022</translation>
    </message>
    <message>
        <source>Windows Server 2025</source>
        <translation>Windows Server 2025</translation>
    </message>
    <message>
        <source>Apple iOS</source>
        <translation>Apple iOS</translation>
    </message>
    <message>
        <source>Linux</source>
        <translation>Linux</translation>
    </message>
    <message>
        <source>Android</source>
        <translation>Android</translation>
    </message>
    <message>
        <source>ChromeOS</source>
        <translation>ChromeOS</translation>
    </message>
    <message>
        <source>Apple tvOS</source>
        <translation>Apple tvOS</translation>
    </message>
    <message>
        <source>Apple visionOS</source>
        <translation>Apple visionOS</translation>
    </message>
    <message>
        <source> (%1.%2)</source>
        <translation> (%1.%2)</translation>
    </message>
    <message>
        <source> (%1.%2.%3)</source>
        <translation> (%1.%2.%3)</translation>
    </message>
    <message>
        <source>Important system software is now being installed on your computer...</source>
        <translation>중요한 시스템 소프트웨어를 컴퓨터에 설치하는 중입니다...</translation>
    </message>
    <message>
        <source>Do not shut down your computer.  It will automatically reboot when the installation is complete.</source>
        <translation>컴퓨터를 끄지 마십시오.  설치가 완료되면 자동으로 재시동됩니다.</translation>
    </message>
    <message>
        <source>iOS Enterprise - </source>
        <translation>iOS Enterprise - </translation>
    </message>
    <message>
        <source>iOS Document - </source>
        <translation>iOS 문서 - </translation>
    </message>
    <message>
        <source>Winget - </source>
        <translation>Winget - </translation>
    </message>
    <message>
        <source>Initial Revision</source>
        <translation>초기 리비전</translation>
    </message>
    <message>
        <source>days</source>
        <translation>일</translation>
    </message>
    <message>
        <source>hours</source>
        <translation>시간</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>분</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>초</translation>
    </message>
    <message>
        <source>ERROR: Body MUST contain the text &apos;%1&apos;.</source>
        <translation>오류: 본문에 &apos;%1&apos; 텍스트가 반드시 포함되어야 합니다.</translation>
    </message>
    <message>
        <source>WARNING: Subject can contain the text &apos;%1&apos;.</source>
        <translation>경고: 제목에 &apos;%1&apos; 텍스트를 포함할 수 있습니다.</translation>
    </message>
    <message>
        <source>WARNING: Body can contain the text &apos;%1&apos;.</source>
        <translation>경고: 본문에 &apos;%1&apos; 텍스트를 포함할 수 있습니다.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>이름</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>사용자 이름</translation>
    </message>
    <message>
        <source>EMail</source>
        <translation>이메일</translation>
    </message>
    <message>
        <source>First Name</source>
        <translation>이름</translation>
    </message>
    <message>
        <source>Last Name</source>
        <translation>성</translation>
    </message>
    <message>
        <source>Full Name</source>
        <translation>전체 이름</translation>
    </message>
    <message>
        <source>Text Literal</source>
        <translation>텍스트 리터럴</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP 주소</translation>
    </message>
    <message>
        <source>LDAP Spec</source>
        <translation>LDAP 지정</translation>
    </message>
    <message>
        <source>LDAP Spec NonRec</source>
        <translation>LDAP 지정 (비재귀)</translation>
    </message>
    <message>
        <source>Text Replacement ID</source>
        <translation>텍스트 대체 ID</translation>
    </message>
    <message>
        <source>Query</source>
        <translation>쿼리</translation>
    </message>
    <message>
        <source>iPad</source>
        <comment>IOSDeviceTypeField</comment>
        <translation>iPad</translation>
    </message>
    <message>
        <source>iPod</source>
        <comment>IOSDeviceTypeField</comment>
        <translation>iPod</translation>
    </message>
    <message>
        <source>iPhone</source>
        <comment>IOSDeviceTypeField</comment>
        <translation>iPhone</translation>
    </message>
    <message>
        <source>Any iOS Device</source>
        <comment>IOSDeviceTypeField</comment>
        <translation>모든 iOS 장치</translation>
    </message>
    <message>
        <source>Requirement Scripts</source>
        <translation>요구 사항 스크립트</translation>
    </message>
    <message>
        <source>Preflight Scripts</source>
        <translation>사전 스크립트</translation>
    </message>
    <message>
        <source>Activation Scripts</source>
        <translation>활성화 스크립트</translation>
    </message>
    <message>
        <source>Postflight Scripts</source>
        <translation>사후 스크립트</translation>
    </message>
    <message>
        <source>Verification Scripts</source>
        <translation>확인 스크립트</translation>
    </message>
    <message>
        <source>Pre-Uninstallation Scripts</source>
        <translation>제거 전 스크립트</translation>
    </message>
    <message>
        <source>Post-Uninstallation Scripts</source>
        <translation>제거 후 스크립트</translation>
    </message>
    <message>
        <source>Package Installer Script</source>
        <translation>패키지 설치 프로그램 스크립트</translation>
    </message>
    <message>
        <source>Unnamed</source>
        <translation>이름 없음</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>성공</translation>
    </message>
    <message>
        <source>Failure</source>
        <translation>실패</translation>
    </message>
    <message>
        <source>Conversion Error</source>
        <translation>변환 오류</translation>
    </message>
    <message>
        <source>Value Not Acceptable</source>
        <translation>허용되지 않는 값</translation>
    </message>
    <message>
        <source>Attribute Does Not Exist In LDAP Schema</source>
        <translation>LDAP 스키마에 특성이 없습니다</translation>
    </message>
    <message>
        <source>Matching LDAP User Not Found</source>
        <translation>일치하는 LDAP 사용자를 찾을 수 없습니다</translation>
    </message>
    <message>
        <source>An Expected LDAP Computer &apos;%1&apos; Was Not Found For This Client</source>
        <translation>이 클라이언트에 대해 예상되는 LDAP 컴퓨터 '%1'을(를) 찾을 수 없습니다</translation>
    </message>
</context>
<context>
    <name>QueryExecutor</name>
    <message>
        <source>Error while executing query: %1
%2</source>
        <translation>쿼리를 실행하는 중 오류가 발생했습니다: %1
%2</translation>
    </message>
    <message>
        <source>Error while getting report : %1
%2</source>
        <translation>보고서를 가져오는 중 오류가 발생했습니다: %1
%2</translation>
    </message>
    <message>
        <source>Error while executing report: invalid report %1</source>
        <translation>보고서를 실행하는 중 오류가 발생했습니다: 잘못된 보고서 %1</translation>
    </message>
</context>
<context>
    <name>RuleModel</name>
    <message>
        <source>Expression</source>
        <translation>식</translation>
    </message>
</context>
<context>
    <name>ZipArchiver</name>
    <message>
        <source>unknown libarchive error</source>
        <translation>알 수 없는 libarchive 오류</translation>
    </message>
    <message>
        <source>Failed to read %1: %2</source>
        <translation>%1을(를) 읽지 못했습니다: %2</translation>
    </message>
    <message>
        <source>Refusing to extract %1 outside of %2</source>
        <translation>%1을(를) %2 외부에 추출하는 것을 거부합니다</translation>
    </message>
    <message>
        <source>Failed to create directory %1</source>
        <translation>폴더 %1을(를) 만들지 못했습니다</translation>
    </message>
    <message>
        <source>Failed to extract file %1: %2</source>
        <translation>파일 %1을(를) 추출하지 못했습니다: %2</translation>
    </message>
    <message>
        <source>Failed to write file data for %1: %2</source>
        <translation>%1의 파일 데이터를 쓰지 못했습니다: %2</translation>
    </message>
    <message>
        <source>Failed to add %1 to the zip file: %2</source>
        <translation>%1을(를) zip 파일에 추가하지 못했습니다: %2</translation>
    </message>
    <message>
        <source>not a file, folder or link</source>
        <translation>파일, 폴더 또는 링크가 아닙니다</translation>
    </message>
</context>
</TS>
